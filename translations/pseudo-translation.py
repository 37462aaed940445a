#!/usr/bin/env python3
"""Writes a catalogue whose every translation is its source text between "[!! " and " !!]".

    pseudo-translation.py IN.ts OUT.ts
"""
import sys
import xml.etree.ElementTree as ET


def main():
    source, target = sys.argv[1], sys.argv[2]
    tree = ET.parse(source)
    for message in tree.getroot().iter("message"):
        text = message.findtext("source", default="")
        marked = "[!! " + text + " !!]"
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        if message.get("numerus") == "yes":
            forms = translation.findall("numerusform") or [None]
            translation.clear()
            for _ in forms:
                ET.SubElement(translation, "numerusform").text = marked
        else:
            for child in list(translation):
                translation.remove(child)
            translation.text = marked
    tree.getroot().set("language", "en")
    with open(target, "wb") as out:
        out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(out, encoding="utf-8", xml_declaration=False)


if __name__ == "__main__":
    main()
