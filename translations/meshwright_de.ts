<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Checks</name>
    <message>
        <source>the output of %1 would hold %2 twice: the save writes %3 and keeps this line, %4, %5 (a reader takes the first)</source>
        <translation>die Ausgabe von %1 enthielte %2 zweimal: Das Speichern schreibt %3 und behält diese Zeile, %4, %5 (ein Leser nimmt die erste)</translation>
    </message>
    <message>
        <source>before it</source>
        <translation>davor</translation>
    </message>
    <message>
        <source>after it</source>
        <translation>danach</translation>
    </message>
    <message>
        <source>%1 (%2 against %3)</source>
        <translation>%1 (%2 gegenüber %3)</translation>
    </message>
    <message>
        <source>surfaces</source>
        <translation>Flächen</translation>
    </message>
    <message>
        <source>data lines</source>
        <translation>Datenzeilen</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>the texture file %1 named by %2 was not found: looked for %3</source>
        <translation>die von %2 genannte Texturdatei %1 wurde nicht gefunden: gesucht als %3</translation>
    </message>
    <message>
        <source>the texture file %1 %2</source>
        <translation>die Texturdatei %1 %2</translation>
    </message>
    <message>
        <source>no texel of %1 is the colour key %2</source>
        <translation>kein Texel von %1 hat die Farbe des Farbschlüssels %2</translation>
    </message>
    <message>
        <source> (%1 within %2)</source>
        <translation> (%1 innerhalb von %2)</translation>
    </message>
    <message>
        <source>%1 has more texels near the colour key %2 (%3 within %4, not exact) than exactly on it (%5)</source>
        <translation>%1 hat mehr Texel nahe am Farbschlüssel %2 (%3 innerhalb von %4, nicht genau) als genau darauf (%5)</translation>
    </message>
    <message>
        <source>%1, the LOD 1 source, is not lighter than %2 in %3</source>
        <translation>%1, die LOD-1-Quelle, ist nicht leichter als %2 bei %3</translation>
    </message>
    <message>
        <source>%1, the LOD 1 source, names the texture map %2; the output names %3</source>
        <translation>%1, die LOD-1-Quelle, nennt die Textur %2; die Ausgabe nennt %3</translation>
    </message>
    <message>
        <source>in the output of %1, AutoLOD#0 (%2) is not above AutoLOD#1 (%3)</source>
        <translation>in der Ausgabe von %1 liegt AutoLOD#0 (%2) nicht über AutoLOD#1 (%3)</translation>
    </message>
    <message>
        <source>in the output of %1, %2 (%3) is outside 0 to 1</source>
        <translation>in der Ausgabe von %1 liegt %2 (%3) außerhalb von 0 bis 1</translation>
    </message>
    <message>
        <source>the output file %1 is the %2 source %3 itself: allowed, the save replaces it only once the new file is complete</source>
        <translation>die Ausgabedatei %1 ist die %2-Quelle %3 selbst: erlaubt, das Speichern ersetzt sie erst, wenn die neue Datei vollständig ist</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>LOD 1 not lighter than LOD 0</source>
        <translation>LOD 1 nicht leichter als LOD 0</translation>
    </message>
    <message>
        <source>LOD 1 names another texture</source>
        <translation>LOD 1 nennt eine andere Textur</translation>
    </message>
    <message>
        <source>AutoLOD points in the wrong order</source>
        <translation>AutoLOD-Punkte in falscher Reihenfolge</translation>
    </message>
    <message>
        <source>AutoLOD point outside 0 to 1</source>
        <translation>AutoLOD-Punkt außerhalb von 0 bis 1</translation>
    </message>
    <message>
        <source>Saving over a source</source>
        <translation>Speichern über eine Quelle</translation>
    </message>
    <message>
        <source>Texture file not found</source>
        <translation>Texturdatei nicht gefunden</translation>
    </message>
    <message>
        <source>Texture file cannot be read</source>
        <translation>Texturdatei nicht lesbar</translation>
    </message>
    <message>
        <source>Colour key on no texel</source>
        <translation>ColorKey auf keinem Texel</translation>
    </message>
    <message>
        <source>More texels near the colour key than on it</source>
        <translation>Mehr Texel nahe am ColorKey als genau darauf</translation>
    </message>
    <message>
        <source>LOD line written twice</source>
        <translation>LOD-Zeile doppelt geschrieben</translation>
    </message>
    <message>
        <source>Colour key channel above 255</source>
        <translation>ColorKey-Kanal über 255</translation>
    </message>
    <message>
        <source>Texture folder not found</source>
        <translation>Texturordner nicht gefunden</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Anwendungs- oder objektdefinierter Fehler</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>E/A-Fehler des Geräts</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid property value</source>
        <translation>Ungültiger Eigenschaftswert</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>The TextureMap keyword was not found in your SLT file</source>
        <translation>Das Schlüsselwort TextureMap wurde in Ihrer SLT-Datei nicht gefunden</translation>
    </message>
    <message>
        <source>The ColorKey keyword was not found in your SLT file</source>
        <translation>Das Schlüsselwort ColorKey wurde in Ihrer SLT-Datei nicht gefunden</translation>
    </message>
    <message>
        <source>The NumberOfLOD keyword was not found in your SLT file; the file was not saved</source>
        <translation>Das Schlüsselwort NumberOfLOD wurde in Ihrer SLT-Datei nicht gefunden; die Datei wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>Error Reading SLT File: TextureMap Not Found</source>
        <translation>Fehler beim Lesen der SLT-Datei: TextureMap nicht gefunden</translation>
    </message>
    <message>
        <source>Error Reading SLT File: NumberOfLOD Not Found</source>
        <translation>Fehler beim Lesen der SLT-Datei: NumberOfLOD nicht gefunden</translation>
    </message>
    <message>
        <source>Error Reading SLT File: Invalid NumberOfLOD</source>
        <translation>Fehler beim Lesen der SLT-Datei: Ungültiger Wert für NumberOfLOD</translation>
    </message>
    <message>
        <source>Error Reading SLT File: Invalid NumberOfLOD for LOD 1</source>
        <translation>Fehler beim Lesen der SLT-Datei: Ungültiger Wert für NumberOfLOD bei LOD 1</translation>
    </message>
    <message>
        <source>Error Reading SLT File: NumberOfSurfaces Not Found</source>
        <translation>Fehler beim Lesen der SLT-Datei: NumberOfSurfaces nicht gefunden</translation>
    </message>
    <message>
        <source>Error Reading SLT File: [LOD 0] Not Found</source>
        <translation>Fehler beim Lesen der SLT-Datei: [LOD 0] nicht gefunden</translation>
    </message>
    <message>
        <source>Error Reading the SLT file</source>
        <translation>Fehler beim Lesen der SLT-Datei</translation>
    </message>
    <message>
        <source>AutoLOD#0 not found.  Using default value...</source>
        <translation>AutoLOD#0 nicht gefunden.  Der Standardwert wird verwendet...</translation>
    </message>
    <message>
        <source>AutoLOD#1 not found.  Using default value...</source>
        <translation>AutoLOD#1 nicht gefunden.  Der Standardwert wird verwendet...</translation>
    </message>
    <message>
        <source>Please enter a TextureMap name</source>
        <translation>Bitte geben Sie einen Namen für TextureMap ein</translation>
    </message>
    <message>
        <source>Please complete all ColorKey entries</source>
        <translation>Bitte füllen Sie alle Felder von ColorKey aus</translation>
    </message>
    <message>
        <source>Error launching help file.</source>
        <translation>Fehler beim Öffnen der Hilfedatei.</translation>
    </message>
    <message>
        <source>Unexpected error in %1: %2 (%3)</source>
        <translation>Unerwarteter Fehler in %1: %2 (%3)</translation>
    </message>
    <message>
        <source>%1 was saved, but its folder could not be flushed to disk (%2): after a crash the file could still show its old content</source>
        <translation>%1 wurde gespeichert, aber sein Ordner konnte nicht auf den Datenträger geschrieben werden (%2): Nach einem Absturz könnte die Datei noch ihren alten Inhalt zeigen</translation>
    </message>
    <message>
        <source>Error Reading SLT File: %1 is not a regular file</source>
        <translation>Fehler beim Lesen der SLT-Datei: %1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Error Reading SLT File: %1: %2</source>
        <translation>Fehler beim Lesen der SLT-Datei: %1: %2</translation>
    </message>
    <message>
        <source>Error Reading SLT File: %1 is too large to read (%2)</source>
        <translation>Fehler beim Lesen der SLT-Datei: %1 ist zu groß zum Lesen (%2)</translation>
    </message>
    <message>
        <source>Error Reading SLT File: %1 changed while it was being read; another program may still be writing it</source>
        <translation>Fehler beim Lesen der SLT-Datei: %1 hat sich beim Lesen geändert; vielleicht schreibt ein anderes Programm noch daran</translation>
    </message>
</context>
<context>
    <name>Texture</name>
    <message>
        <source>The texture map names no file</source>
        <translation>Der Name der Textur nennt keine Datei</translation>
    </message>
    <message>
        <source>%1 was not looked for: no LOD 0 source is open</source>
        <translation>%1 wurde nicht gesucht: Es ist keine LOD-0-Quelle geöffnet</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>%1 was not found in %2</source>
        <translation>%1 wurde nicht gefunden in %2</translation>
    </message>
    <message>
        <source>colour-mapped (%1-bit index, %2-bit colours)</source>
        <translation>mit Farbpalette (%1-Bit-Index, %2-Bit-Farben)</translation>
    </message>
    <message>
        <source>grey with alpha</source>
        <translation>Graustufen mit Alpha</translation>
    </message>
    <message>
        <source>8-bit grey</source>
        <translation>8-Bit-Graustufen</translation>
    </message>
    <message>
        <source>%1-bit true-colour</source>
        <translation>%1-Bit-Echtfarben</translation>
    </message>
    <message>
        <source>, run-length encoded</source>
        <translation>, lauflängenkodiert</translation>
    </message>
    <message>
        <source>, uncompressed</source>
        <translation>, unkomprimiert</translation>
    </message>
    <message>
        <source>, %1-%2 origin</source>
        <translation>, Ursprung %1 %2</translation>
    </message>
    <message>
        <source>top</source>
        <translation>oben</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>unten</translation>
    </message>
    <message>
        <source>right</source>
        <translation>rechts</translation>
    </message>
    <message>
        <source>left</source>
        <translation>links</translation>
    </message>
    <message>
        <source>%1 %2 the colour key; %3 %4 within %5 of it</source>
        <translation>%1 %2 dem Farbschlüssel; %3 %4 innerhalb von %5 davon</translation>
    </message>
    <message>
        <source>texel is</source>
        <translation>Texel entspricht</translation>
    </message>
    <message>
        <source>texels are</source>
        <translation>Texel entsprechen</translation>
    </message>
    <message>
        <source>is</source>
        <translation>liegt</translation>
    </message>
    <message>
        <source>are</source>
        <translation>liegen</translation>
    </message>
</context>
<context>
    <name>mwui::AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Copyright 2026 the Meshwright authors. All rights reserved.</source>
        <translation>Copyright 2026 die Meshwright-Autoren. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Qt %1 (built with Qt %2)</source>
        <translation>Qt %1 (erstellt mit Qt %2)</translation>
    </message>
    <message>
        <source>Settings are kept in:
%1</source>
        <translation>Die Einstellungen liegen in:
%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>mwui::ChecksWindow</name>
    <message>
        <source>No warnings: nothing looks wrong for a save.</source>
        <translation>Keine Warnungen: Dem Speichern steht nichts entgegen.</translation>
    </message>
    <message>
        <source>1 warning; a save still writes the file.</source>
        <translation>1 Warnung; die Datei wird beim Speichern trotzdem geschrieben.</translation>
    </message>
    <message>
        <source>%1 warnings; a save still writes the file.</source>
        <translation>%1 Warnungen; die Datei wird beim Speichern trotzdem geschrieben.</translation>
    </message>
    <message>
        <source>Checks before saving</source>
        <translation>Prüfungen vor dem Speichern</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>What to look at</source>
        <translation>Worauf Sie achten sollten</translation>
    </message>
    <message>
        <source>Findings before saving</source>
        <translation>Befunde vor dem Speichern</translation>
    </message>
    <message>
        <source>What the save would write and may not be what you want; none of it stops a save</source>
        <translation>Was beim Speichern geschrieben würde und vielleicht nicht Ihrer Absicht entspricht; nichts davon verhindert das Speichern</translation>
    </message>
    <message>
        <source>Open a LOD 0 source to check it.</source>
        <translation>Öffnen Sie eine LOD-0-Quelle, um sie zu prüfen.</translation>
    </message>
    <message>
        <source> Reading the texture...</source>
        <translation> Die Textur wird gelesen...</translation>
    </message>
    <message>
        <source>Finding</source>
        <translation>Befund</translation>
    </message>
    <message>
        <source>One row a finding: what it is, its file, line and what to look at</source>
        <translation>Eine Zeile je Befund: was er ist, seine Datei, seine Zeile und worauf zu achten ist</translation>
    </message>
    <message>
        <source>Worth a look</source>
        <translation>Einen Blick wert</translation>
    </message>
</context>
<context>
    <name>mwui::HelpWindow</name>
    <message>
        <source>Meshwright Help</source>
        <translation>Meshwright-Hilfe</translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Hilfeseite</translation>
    </message>
</context>
<context>
    <name>mwui::LanguageMenu</name>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>&amp;System Language</source>
        <translation>&amp;Systemsprache</translation>
    </message>
    <message>
        <source>The language changes when Meshwright starts again.</source>
        <translation>Die Sprache wechselt beim nächsten Start von Meshwright.</translation>
    </message>
</context>
<context>
    <name>mwui::ObjectTableModel</name>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>written</source>
        <translation>geschrieben</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>abgelehnt: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 (not found)</source>
        <translation>%1 (nicht gefunden)</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>checking...</source>
        <translation>wird geprüft...</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Ticked rows are built (Space ticks the selected rows)</source>
        <translation>Angekreuzte Zeilen werden erstellt (die Leertaste kreuzt die ausgewählten Zeilen an)</translation>
    </message>
    <message>
        <source>LOD 0 source</source>
        <translation>LOD-0-Quelle</translation>
    </message>
    <message>
        <source>LODs</source>
        <translation>LODs</translation>
    </message>
    <message>
        <source>Levels of detail of the output</source>
        <translation>Detailstufen der Ausgabe</translation>
    </message>
    <message>
        <source>AutoLOD</source>
        <translation>AutoLOD</translation>
    </message>
    <message>
        <source>Texture map</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Colour key</source>
        <translation>Farbschlüssel</translation>
    </message>
    <message>
        <source>LOD 1 source</source>
        <translation>LOD-1-Quelle</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Befunde</translation>
    </message>
    <message>
        <source>Build status</source>
        <translation>Erstellungsstatus</translation>
    </message>
    <message>
        <source>ticked</source>
        <translation>angekreuzt</translation>
    </message>
    <message>
        <source>not ticked</source>
        <translation>nicht angekreuzt</translation>
    </message>
    <message>
        <source>no findings</source>
        <translation>keine Befunde</translation>
    </message>
    <message>
        <source>Ticked to build</source>
        <translation>Zum Erstellen angekreuzt</translation>
    </message>
    <message>
        <source>Levels of detail</source>
        <translation>Detailstufen</translation>
    </message>
</context>
<context>
    <name>mwui::ObjectsWindow</name>
    <message>
        <source>Manifest (*.csv *.jsonl *.ndjson)|*.csv;*.jsonl;*.ndjson|All Files (*.*) |*.*</source>
        <translation>Manifest (*.csv *.jsonl *.ndjson)|*.csv;*.jsonl;*.ndjson|Alle Dateien (*.*) |*.*</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Open &amp;Folder...</source>
        <translation>&amp;Ordner öffnen...</translation>
    </message>
    <message>
        <source>Open &amp;Manifest...</source>
        <translation>&amp;Manifest öffnen...</translation>
    </message>
    <message>
        <source>Sa&amp;ve as Manifest...</source>
        <translation>Als Manifest &amp;speichern...</translation>
    </message>
    <message>
        <source>Include sub-fol&amp;ders</source>
        <translation>&amp;Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Name contains</source>
        <translation>Name enthält</translation>
    </message>
    <message>
        <source>Has &amp;problems</source>
        <translation>Nur mit Pro&amp;blemen</translation>
    </message>
    <message>
        <source>The names a LOD 1 source may have beside NAME.slt, separated by &quot;; &quot;; NAME is the LOD 0 source&apos;s name</source>
        <translation>Die Namen, die eine LOD-1-Quelle neben NAME.slt haben kann, getrennt durch &quot;; &quot;; NAME ist der Name der LOD-0-Quelle</translation>
    </message>
    <message>
        <source>F&amp;ilter:</source>
        <translation>F&amp;ilter:</translation>
    </message>
    <message>
        <source>LOD &amp;1 names:</source>
        <translation>LOD-&amp;1-Namen:</translation>
    </message>
    <message>
        <source>For the selected rows</source>
        <translation>Für die ausgewählten Zeilen</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Auswählen...</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Zuweisen</translation>
    </message>
    <message>
        <source>Each row&apos;s own</source>
        <translation>Jeweils eigener Wert</translation>
    </message>
    <message>
        <source>&amp;Texture map:</source>
        <translation>&amp;Textur:</translation>
    </message>
    <message>
        <source>&amp;Colour key:</source>
        <translation>&amp;Farbschlüssel:</translation>
    </message>
    <message>
        <source>&amp;Eyedropper...</source>
        <translation>&amp;Pipette...</translation>
    </message>
    <message>
        <source>&amp;AutoLOD:</source>
        <translation>Auto&amp;LOD:</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Aus&amp;wählen...</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>LOD 1 source:</source>
        <translation>LOD-1-Quelle:</translation>
    </message>
    <message>
        <source>beside each source</source>
        <translation>neben der jeweiligen Quelle</translation>
    </message>
    <message>
        <source>Brow&amp;se...</source>
        <translation>Auswä&amp;hlen...</translation>
    </message>
    <message>
        <source>&amp;Output folder:</source>
        <translation>Aus&amp;gabeordner:</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>B&amp;uild</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Lists every object of a folder with its checks</source>
        <translation>Listet alle Objekte eines Ordners mit ihren Prüfungen auf</translation>
    </message>
    <message>
        <source>Open manifest</source>
        <translation>Manifest öffnen</translation>
    </message>
    <message>
        <source>Shows the rows of a batch manifest to edit and build</source>
        <translation>Zeigt die Zeilen eines Batch-Manifests zum Bearbeiten und Erstellen</translation>
    </message>
    <message>
        <source>Save as manifest</source>
        <translation>Als Manifest speichern</translation>
    </message>
    <message>
        <source>Writes the rows as a manifest that meshwright-cli batch builds to the same files</source>
        <translation>Schreibt die Zeilen als Manifest, aus dem meshwright-cli batch dieselben Dateien erstellt</translation>
    </message>
    <message>
        <source>Include sub-folders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Lists the objects of the folders below the folder too</source>
        <translation>Listet auch die Objekte der Ordner unterhalb des Ordners auf</translation>
    </message>
    <message>
        <source>Filter by name</source>
        <translation>Nach Namen filtern</translation>
    </message>
    <message>
        <source>Shows only the rows whose path holds this text</source>
        <translation>Zeigt nur die Zeilen, deren Pfad diesen Text enthält</translation>
    </message>
    <message>
        <source>Has problems</source>
        <translation>Nur mit Problemen</translation>
    </message>
    <message>
        <source>Shows only the rows that are refused or have findings</source>
        <translation>Zeigt nur die Zeilen, die abgelehnt werden oder Befunde haben</translation>
    </message>
    <message>
        <source>LOD 1 names</source>
        <translation>LOD-1-Namen</translation>
    </message>
    <message>
        <source>The names a LOD 1 source may have beside NAME.slt, separated by semicolons</source>
        <translation>Die Namen, die eine LOD-1-Quelle neben NAME.slt haben kann, durch Semikolons getrennt</translation>
    </message>
    <message>
        <source>One row an object: Space ticks the selected rows, F2 edits a cell, Delete gives the selected rows their own value, Enter opens the row in the main window</source>
        <translation>Eine Zeile je Objekt: Die Leertaste kreuzt die ausgewählten Zeilen an, F2 bearbeitet eine Zelle, Entf gibt den ausgewählten Zeilen ihren eigenen Wert, die Eingabetaste öffnet die Zeile im Hauptfenster</translation>
    </message>
    <message>
        <source>Values set for every selected or ticked row at once</source>
        <translation>Werte, die allen ausgewählten oder angekreuzten Zeilen auf einmal zugewiesen werden</translation>
    </message>
    <message>
        <source>Texture map for the selected rows</source>
        <translation>Textur für die ausgewählten Zeilen</translation>
    </message>
    <message>
        <source>The texture map name to set</source>
        <translation>Der zuzuweisende Name der Textur</translation>
    </message>
    <message>
        <source>Browse texture map</source>
        <translation>Textur auswählen</translation>
    </message>
    <message>
        <source>Picks a TGA file whose name becomes the texture map</source>
        <translation>Wählt eine TGA-Datei, deren Name als Name der Textur übernommen wird</translation>
    </message>
    <message>
        <source>Set the texture map</source>
        <translation>Textur zuweisen</translation>
    </message>
    <message>
        <source>Gives the selected rows this texture map</source>
        <translation>Weist den ausgewählten Zeilen diese Textur zu</translation>
    </message>
    <message>
        <source>Own texture map</source>
        <translation>Eigene Textur</translation>
    </message>
    <message>
        <source>Gives each selected row the texture map of its source</source>
        <translation>Gibt jeder ausgewählten Zeile die Textur ihrer Quelle</translation>
    </message>
    <message>
        <source>Colour key on</source>
        <translation>Farbschlüssel an</translation>
    </message>
    <message>
        <source>Whether the selected rows write a colour key</source>
        <translation>Ob die ausgewählten Zeilen einen Farbschlüssel schreiben</translation>
    </message>
    <message>
        <source>Colour key for the selected rows</source>
        <translation>Farbschlüssel für die ausgewählten Zeilen</translation>
    </message>
    <message>
        <source>Three channels from 0 to 255, as R,G,B</source>
        <translation>Drei Kanäle von 0 bis 255, als R,G,B</translation>
    </message>
    <message>
        <source>Eyedropper</source>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>Shows the current row&apos;s texture: clicking a texel takes its colour as the colour key</source>
        <translation>Zeigt die Textur der aktuellen Zeile: Ein Klick auf ein Texel übernimmt seine Farbe als Farbschlüssel</translation>
    </message>
    <message>
        <source>Set the colour key</source>
        <translation>Farbschlüssel zuweisen</translation>
    </message>
    <message>
        <source>Gives the selected rows this colour key, or none</source>
        <translation>Weist den ausgewählten Zeilen diesen Farbschlüssel zu, oder keinen</translation>
    </message>
    <message>
        <source>Own colour key</source>
        <translation>Eigener Farbschlüssel</translation>
    </message>
    <message>
        <source>Gives each selected row the colour key of its source</source>
        <translation>Gibt jeder ausgewählten Zeile den Farbschlüssel ihrer Quelle</translation>
    </message>
    <message>
        <source>AutoLOD for the selected rows</source>
        <translation>AutoLOD für die ausgewählten Zeilen</translation>
    </message>
    <message>
        <source>The two transition points, as A0,A1</source>
        <translation>Die beiden Übergangspunkte, als A0,A1</translation>
    </message>
    <message>
        <source>Set AutoLOD</source>
        <translation>AutoLOD zuweisen</translation>
    </message>
    <message>
        <source>Gives the selected rows these transition points</source>
        <translation>Weist den ausgewählten Zeilen diese Übergangspunkte zu</translation>
    </message>
    <message>
        <source>Own AutoLOD</source>
        <translation>Eigenes AutoLOD</translation>
    </message>
    <message>
        <source>Gives each selected row the transition points of its source</source>
        <translation>Gibt jeder ausgewählten Zeile die Übergangspunkte ihrer Quelle</translation>
    </message>
    <message>
        <source>Browse LOD 1 source</source>
        <translation>LOD-1-Quelle auswählen</translation>
    </message>
    <message>
        <source>Picks the LOD 1 source of the current row</source>
        <translation>Wählt die LOD-1-Quelle der aktuellen Zeile</translation>
    </message>
    <message>
        <source>No LOD 1 source</source>
        <translation>Keine LOD-1-Quelle</translation>
    </message>
    <message>
        <source>The selected rows are built without a LOD 1 source</source>
        <translation>Die ausgewählten Zeilen werden ohne LOD-1-Quelle erstellt</translation>
    </message>
    <message>
        <source>Suggested LOD 1 source</source>
        <translation>Vorgeschlagene LOD-1-Quelle</translation>
    </message>
    <message>
        <source>Gives each selected row the LOD 1 source its name suggests</source>
        <translation>Gibt jeder ausgewählten Zeile die LOD-1-Quelle, die ihr Name nahelegt</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Where the outputs go; empty: beside each source</source>
        <translation>Wohin die Ausgaben geschrieben werden; leer: neben die jeweilige Quelle</translation>
    </message>
    <message>
        <source>Output name</source>
        <translation>Name der Ausgabe</translation>
    </message>
    <message>
        <source>The output&apos;s name; NAME stands for the source&apos;s name</source>
        <translation>Der Name der Ausgabe; NAME steht für den Namen der Quelle</translation>
    </message>
    <message>
        <source>Browse output folder</source>
        <translation>Ausgabeordner auswählen</translation>
    </message>
    <message>
        <source>Picks the folder the outputs go to</source>
        <translation>Wählt den Ordner, in den die Ausgaben geschrieben werden</translation>
    </message>
    <message>
        <source>Set the output</source>
        <translation>Ausgabe zuweisen</translation>
    </message>
    <message>
        <source>Gives the selected rows outputs by this folder and name</source>
        <translation>Weist den ausgewählten Zeilen Ausgaben nach diesem Ordner und Namen zu</translation>
    </message>
    <message>
        <source>Own output</source>
        <translation>Eigene Ausgabe</translation>
    </message>
    <message>
        <source>Gives each selected row its default output</source>
        <translation>Gibt jeder ausgewählten Zeile ihre Standardausgabe</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Builds the ticked and selected rows, or every row shown when none is</source>
        <translation>Erstellt die angekreuzten und ausgewählten Zeilen, oder alle angezeigten, wenn keine angekreuzt oder ausgewählt ist</translation>
    </message>
    <message>
        <source>Cancel the build</source>
        <translation>Erstellung abbrechen</translation>
    </message>
    <message>
        <source>Stops the build: rows not done stay as they were</source>
        <translation>Bricht die Erstellung ab: Nicht fertige Zeilen bleiben, wie sie waren</translation>
    </message>
    <message>
        <source>Build progress</source>
        <translation>Fortschritt der Erstellung</translation>
    </message>
    <message>
        <source>Rows built so far</source>
        <translation>Bisher erstellte Zeilen</translation>
    </message>
    <message>
        <source>Rows done, rows a second and the time left</source>
        <translation>Fertige Zeilen, Zeilen pro Sekunde und die verbleibende Zeit</translation>
    </message>
    <message>
        <source>How many rows were written, refused, failed and stopped</source>
        <translation>Wie viele Zeilen geschrieben, abgelehnt, abgebrochen wurden und wie viele fehlschlugen</translation>
    </message>
    <message>
        <source>How many rows are listed and checked</source>
        <translation>Wie viele Zeilen aufgelistet und geprüft sind</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>%1 is no folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>Objects - %1</source>
        <translation>Objekte - %1</translation>
    </message>
    <message>
        <source>Listing %1...</source>
        <translation>%1 wird aufgelistet...</translation>
    </message>
    <message>
        <source>Open Manifest</source>
        <translation>Manifest öffnen</translation>
    </message>
    <message>
        <source>Save as Manifest</source>
        <translation>Als Manifest speichern</translation>
    </message>
    <message>
        <source>Select or tick the rows to set the value for.</source>
        <translation>Wählen Sie die Zeilen aus, denen der Wert zugewiesen werden soll, oder kreuzen Sie sie an.</translation>
    </message>
    <message>
        <source>Texture Map</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Select the row to give a LOD 1 source.</source>
        <translation>Wählen Sie die Zeile aus, die eine LOD-1-Quelle erhalten soll.</translation>
    </message>
    <message>
        <source>LOD 1 Source</source>
        <translation>LOD-1-Quelle</translation>
    </message>
    <message>
        <source>Output Folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Select the row whose texture to pick the colour from.</source>
        <translation>Wählen Sie die Zeile aus, aus deren Textur die Farbe genommen werden soll.</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Wird gestartet...</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>, %1 rows a second, %2 s left</source>
        <translation>, %1 Zeilen pro Sekunde, noch %2 s</translation>
    </message>
    <message>
        <source>Done in %1 s</source>
        <translation>Fertig in %1 s</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln row(s)</source>
        <translation>
            <numerusform>%1 von %Ln Zeile</numerusform>
            <numerusform>%1 von %Ln Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln row(s) done</source>
        <translation>
            <numerusform>%1 von %Ln Zeile fertig</numerusform>
            <numerusform>%1 von %Ln Zeilen fertig</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped after %1 s</source>
        <translation>Abgebrochen nach %1 s</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4</source>
        <comment>the rows written, refused, failed and stopped</comment>
        <translation>%1, %2, %3, %4</translation>
    </message>
    <message numerus="yes">
        <source>%Ln written</source>
        <translation>
            <numerusform>%Ln geschrieben</numerusform>
            <numerusform>%Ln geschrieben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln refused</source>
        <translation>
            <numerusform>%Ln abgelehnt</numerusform>
            <numerusform>%Ln abgelehnt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation>
            <numerusform>%Ln fehlgeschlagen</numerusform>
            <numerusform>%Ln fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln stopped</source>
        <translation>
            <numerusform>%Ln abgebrochen</numerusform>
            <numerusform>%Ln abgebrochen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln row(s)</source>
        <translation>
            <numerusform>%Ln Zeile</numerusform>
            <numerusform>%Ln Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>the rows listed, those being checked</comment>
        <translation>%1, %2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln being checked</source>
        <translation>
            <numerusform>%Ln wird geprüft</numerusform>
            <numerusform>%Ln werden geprüft</numerusform>
        </translation>
    </message>
    <message>
        <source>Cance&amp;l</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>Clear the filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Shows every row again</source>
        <translation>Zeigt wieder alle Zeilen</translation>
    </message>
    <message>
        <source>The rows are being built; open another list once the build is over or cancelled.</source>
        <translation>Die Zeilen werden gerade erstellt; öffnen Sie eine andere Liste, wenn die Erstellung beendet oder abgebrochen ist.</translation>
    </message>
</context>
<context>
    <name>mwui::TextureView</name>
    <message>
        <source>Texture</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Open a LOD 0 source to see its texture</source>
        <translation>Öffnen Sie eine LOD-0-Quelle, um ihre Textur zu sehen</translation>
    </message>
    <message>
        <source>The texture file shown and how it stores its texels</source>
        <translation>Die angezeigte Texturdatei und wie sie ihre Texel speichert</translation>
    </message>
    <message>
        <source>Click a texel to take its colour as the colour key. The mouse wheel zooms, the arrow keys scroll, F5 reads the file again, Escape closes.</source>
        <translation>Klicken Sie auf ein Texel, um seine Farbe als Farbschlüssel zu übernehmen. Das Mausrad zoomt, die Pfeiltasten verschieben die Ansicht, F5 liest die Datei neu, Esc schließt das Fenster.</translation>
    </message>
    <message>
        <source>Why no texture is shown</source>
        <translation>Warum keine Textur angezeigt wird</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Zoom: Fit shows the whole texture; 2:1 draws each texel as 2 by 2 pixels (Ctrl++ and Ctrl+- step, Ctrl+0 fits, Ctrl+1 shows 1:1)</source>
        <translation>Zoom: Einpassen zeigt die ganze Textur; 2:1 zeichnet jedes Texel als 2 mal 2 Pixel (Strg++ und Strg+- ändern die Stufe, Strg+0 passt ein, Strg+1 zeigt 1:1)</translation>
    </message>
    <message>
        <source>Zoom out (Ctrl+-)</source>
        <translation>Verkleinern (Strg+-)</translation>
    </message>
    <message>
        <source>Zoom in (Ctrl++)</source>
        <translation>Vergrößern (Strg++)</translation>
    </message>
    <message>
        <source>&amp;Tolerance:</source>
        <translation>&amp;Toleranz:</translation>
    </message>
    <message>
        <source>Texels this close to the colour key on every channel, but not equal to it, are near misses: the colour key will not make them transparent. They are counted and highlighted.</source>
        <translation>Texel, die dem Farbschlüssel in jedem Kanal so nahe kommen, ihm aber nicht gleichen, sind Beinahe-Treffer: Der Farbschlüssel macht sie nicht transparent. Sie werden gezählt und hervorgehoben.</translation>
    </message>
    <message>
        <source>Near misses are drawn in this colour, chosen far from the colour key; texels equal to the key show the checkerboard</source>
        <translation>Beinahe-Treffer werden in dieser Farbe gezeichnet, die weit vom Farbschlüssel entfernt gewählt ist; Texel, die dem Schlüssel gleichen, zeigen das Schachbrettmuster</translation>
    </message>
    <message>
        <source>How many texels the colour key makes transparent, and how many come within the tolerance without being equal to it</source>
        <translation>Wie viele Texel der Farbschlüssel transparent macht und wie viele innerhalb der Toleranz liegen, ohne ihm zu gleichen</translation>
    </message>
    <message>
        <source>The texel under the pointer: its column and row from the top left, and its red, green and blue</source>
        <translation>Das Texel unter dem Mauszeiger: Spalte und Zeile von oben links sowie sein Rot-, Grün- und Blauwert</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Texture picture</source>
        <translation>Texturbild</translation>
    </message>
    <message>
        <source>The texture with the colour key applied; clicking a texel takes its colour as the colour key</source>
        <translation>Die Textur mit angewendetem Farbschlüssel; ein Klick auf ein Texel übernimmt seine Farbe als Farbschlüssel</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>How large the texels are drawn; Fit shows the whole texture</source>
        <translation>Wie groß die Texel gezeichnet werden; Einpassen zeigt die ganze Textur</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Draws the texels smaller (Ctrl+-)</source>
        <translation>Zeichnet die Texel kleiner (Strg+-)</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Draws the texels larger (Ctrl++)</source>
        <translation>Zeichnet die Texel größer (Strg++)</translation>
    </message>
    <message>
        <source>Near miss tolerance</source>
        <translation>Toleranz für Beinahe-Treffer</translation>
    </message>
    <message>
        <source>How close to the colour key a texel counts as a near miss, per channel</source>
        <translation>Wie nahe ein Texel dem Farbschlüssel je Kanal kommen muss, um als Beinahe-Treffer zu gelten</translation>
    </message>
    <message>
        <source>%1 is too large to show: not enough memory</source>
        <translation>%1 ist zu groß für die Anzeige: nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Reading %1…</source>
        <translation>%1 wird gelesen…</translation>
    </message>
    <message>
        <source>%1
%2 x %3 texels, %4</source>
        <translation>%1
%2 x %3 Texel, %4</translation>
    </message>
    <message>
        <source>Colour key off</source>
        <translation>Farbschlüssel aus</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;color:%1&quot;&gt;■&lt;/span&gt; near misses (%2)</source>
        <translation>&lt;span style=&quot;color:%1&quot;&gt;■&lt;/span&gt; Beinahe-Treffer (%2)</translation>
    </message>
    <message>
        <source>x %1, y %2: %3, %3, %3</source>
        <translation>x %1, y %2: %3, %3, %3</translation>
    </message>
    <message>
        <source>x %1, y %2: %3, %4, %5</source>
        <translation>x %1, y %2: %3, %4, %5</translation>
    </message>
    <message>
        <source>lime green</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>Blau</translation>
    </message>
</context>
<context>
    <name>mwui::frmAdvancedSettings</name>
    <message>
        <source>Advanced Settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>LOD Transition Point</source>
        <translation>LOD-Übergangspunkt</translation>
    </message>
    <message>
        <source>AutoLOD#0:</source>
        <translation>AutoLOD#0:</translation>
    </message>
    <message>
        <source>AutoLOD#1:</source>
        <translation>AutoLOD#1:</translation>
    </message>
    <message>
        <source>Use &amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>Load Defaults Which Approximate the Stock Objects</source>
        <translation>Standardwerte laden, die den mitgelieferten Objekten nahekommen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>First AutoLOD transition point</source>
        <translation>Erster AutoLOD-Übergangspunkt</translation>
    </message>
    <message>
        <source>AutoLOD#0: where the object changes from LOD 0 to LOD 1</source>
        <translation>AutoLOD#0: wo das Objekt von LOD 0 zu LOD 1 wechselt</translation>
    </message>
    <message>
        <source>Second AutoLOD transition point</source>
        <translation>Zweiter AutoLOD-Übergangspunkt</translation>
    </message>
    <message>
        <source>AutoLOD#1: the second transition point of the levels of detail</source>
        <translation>AutoLOD#1: der zweite Übergangspunkt der Detailstufen</translation>
    </message>
    <message>
        <source>Use default transition points</source>
        <translation>Standard-Übergangspunkte verwenden</translation>
    </message>
    <message>
        <source>Puts back 0.250 and 0.000</source>
        <translation>Setzt 0.250 und 0.000 wieder ein</translation>
    </message>
    <message>
        <source>Keeps the transition points and closes the dialog</source>
        <translation>Übernimmt die Übergangspunkte und schließt den Dialog</translation>
    </message>
</context>
<context>
    <name>mwui::frmMeshwright</name>
    <message>
        <source>SLT File (*.slt)|*.slt|All Files (*.*) |*.*</source>
        <translation>SLT-Datei (*.slt)|*.slt|Alle Dateien (*.*) |*.*</translation>
    </message>
    <message>
        <source>TGA File (*.tga)|*.tga|All Files (*.*) |*.*</source>
        <translation>TGA-Datei (*.tga)|*.tga|Alle Dateien (*.*) |*.*</translation>
    </message>
    <message>
        <source>View &amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Add ColorKey?</source>
        <translation>Mit ColorKey?</translation>
    </message>
    <message>
        <source>Add LOD 1?</source>
        <translation>Mit LOD 1?</translation>
    </message>
    <message>
        <source>&amp;Advanced...</source>
        <translation>&amp;Erweitert...</translation>
    </message>
    <message>
        <source>Use Caution With These Settings!!</source>
        <translation>Vorsicht bei diesen Einstellungen!!</translation>
    </message>
    <message>
        <source>Source SLT File:  LOD 1</source>
        <translation>SLT-Quelldatei:  LOD 1</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Browse for your low detail SLT file  (LOD 1)</source>
        <translation>Ihre SLT-Datei mit geringer Detailstufe auswählen  (LOD 1)</translation>
    </message>
    <message>
        <source>Path and File Name of your SLT file  (LOD 1)</source>
        <translation>Pfad und Dateiname Ihrer SLT-Datei  (LOD 1)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Bee&amp;nden</translation>
    </message>
    <message>
        <source>&amp;Save As</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Ver:  %1</source>
        <translation>Ver.:  %1</translation>
    </message>
    <message>
        <source>Meshwright  © 2026  the Meshwright authors</source>
        <translation>Meshwright  © 2026  die Meshwright-Autoren</translation>
    </message>
    <message>
        <source>The Texture Map file name for your object</source>
        <translation>Der Dateiname der Textur für Ihr Objekt</translation>
    </message>
    <message>
        <source>Source SLT File:  LOD 0</source>
        <translation>SLT-Quelldatei:  LOD 0</translation>
    </message>
    <message>
        <source>Path and File Name of your SLT file  (LOD 0)</source>
        <translation>Pfad und Dateiname Ihrer SLT-Datei  (LOD 0)</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Auswählen</translation>
    </message>
    <message>
        <source>Browse for your high detail SLT file  (LOD 0)</source>
        <translation>Ihre SLT-Datei mit hoher Detailstufe auswählen  (LOD 0)</translation>
    </message>
    <message>
        <source>LOD 0  Data:</source>
        <translation>LOD 0  Daten:</translation>
    </message>
    <message>
        <source>Browse for the TGA Texture Map file for your object</source>
        <translation>Die TGA-Texturdatei für Ihr Objekt auswählen</translation>
    </message>
    <message>
        <source>Number Of LOD:</source>
        <translation>Anzahl LOD:</translation>
    </message>
    <message>
        <source>ColorKey:</source>
        <translation>ColorKey:</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>TextureMap:</source>
        <translation>TextureMap:</translation>
    </message>
    <message>
        <source>Save status</source>
        <translation>Speicherstatus</translation>
    </message>
    <message>
        <source>Browse for the LOD 0 source</source>
        <translation>LOD-0-Quelle auswählen</translation>
    </message>
    <message>
        <source>Opens the high-detail SLT file, the object&apos;s level of detail 0</source>
        <translation>Öffnet die SLT-Datei mit hoher Detailstufe, die Detailstufe 0 des Objekts</translation>
    </message>
    <message>
        <source>LOD 0 source path</source>
        <translation>Pfad der LOD-0-Quelle</translation>
    </message>
    <message>
        <source>The path and file name of the high-detail SLT file</source>
        <translation>Pfad und Dateiname der SLT-Datei mit hoher Detailstufe</translation>
    </message>
    <message>
        <source>Texture map name</source>
        <translation>Name der Textur</translation>
    </message>
    <message>
        <source>The texture map file name written into the object&apos;s material</source>
        <translation>Der Dateiname der Textur, der in das Material des Objekts geschrieben wird</translation>
    </message>
    <message>
        <source>Browse for the texture map</source>
        <translation>Textur auswählen</translation>
    </message>
    <message>
        <source>Takes the file name of a TGA file as the texture map name</source>
        <translation>Übernimmt den Dateinamen einer TGA-Datei als Namen der Textur</translation>
    </message>
    <message>
        <source>Add colour key</source>
        <translation>Farbschlüssel hinzufügen</translation>
    </message>
    <message>
        <source>Writes the colour key of the three channels into the object</source>
        <translation>Schreibt den Farbschlüssel aus den drei Kanälen in das Objekt</translation>
    </message>
    <message>
        <source>Colour key red value</source>
        <translation>Rotwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>0 to 255; Up and Down step it</source>
        <translation>0 bis 255; Pfeil nach oben und unten ändern ihn schrittweise</translation>
    </message>
    <message>
        <source>Colour key green value</source>
        <translation>Grünwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>Colour key blue value</source>
        <translation>Blauwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>Colour key red up and down</source>
        <translation>Rotwert des Farbschlüssels auf und ab</translation>
    </message>
    <message>
        <source>Steps the red value by one</source>
        <translation>Ändert den Rotwert um eins</translation>
    </message>
    <message>
        <source>Colour key green up and down</source>
        <translation>Grünwert des Farbschlüssels auf und ab</translation>
    </message>
    <message>
        <source>Steps the green value by one</source>
        <translation>Ändert den Grünwert um eins</translation>
    </message>
    <message>
        <source>Colour key blue up and down</source>
        <translation>Blauwert des Farbschlüssels auf und ab</translation>
    </message>
    <message>
        <source>Steps the blue value by one</source>
        <translation>Ändert den Blauwert um eins</translation>
    </message>
    <message>
        <source>Colour key red slider</source>
        <translation>Schieberegler für den Rotwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>Sets the red value, 0 to 255</source>
        <translation>Stellt den Rotwert ein, 0 bis 255</translation>
    </message>
    <message>
        <source>Colour key green slider</source>
        <translation>Schieberegler für den Grünwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>Sets the green value, 0 to 255</source>
        <translation>Stellt den Grünwert ein, 0 bis 255</translation>
    </message>
    <message>
        <source>Colour key blue slider</source>
        <translation>Schieberegler für den Blauwert des Farbschlüssels</translation>
    </message>
    <message>
        <source>Sets the blue value, 0 to 255</source>
        <translation>Stellt den Blauwert ein, 0 bis 255</translation>
    </message>
    <message>
        <source>Colour key swatch</source>
        <translation>Farbfeld des Farbschlüssels</translation>
    </message>
    <message>
        <source>The colour the three channels make</source>
        <translation>Die Farbe, die die drei Kanäle ergeben</translation>
    </message>
    <message>
        <source>Add LOD 1</source>
        <translation>LOD 1 hinzufügen</translation>
    </message>
    <message>
        <source>Adds a low-detail SLT file as the object&apos;s level of detail 1; greyed when the LOD 0 source holds two levels already</source>
        <translation>Fügt eine SLT-Datei mit geringer Detailstufe als Detailstufe 1 des Objekts hinzu; ausgegraut, wenn die LOD-0-Quelle bereits zwei Stufen enthält</translation>
    </message>
    <message>
        <source>Browse for the LOD 1 source</source>
        <translation>LOD-1-Quelle auswählen</translation>
    </message>
    <message>
        <source>Replaces the low-detail SLT file, the object&apos;s level of detail 1</source>
        <translation>Ersetzt die SLT-Datei mit geringer Detailstufe, die Detailstufe 1 des Objekts</translation>
    </message>
    <message>
        <source>LOD 1 source path</source>
        <translation>Pfad der LOD-1-Quelle</translation>
    </message>
    <message>
        <source>The path and file name of the low-detail SLT file</source>
        <translation>Pfad und Dateiname der SLT-Datei mit geringer Detailstufe</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>The two AutoLOD transition points of the levels of detail</source>
        <translation>Die beiden AutoLOD-Übergangspunkte der Detailstufen</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Writes the finished object to a new SLT file</source>
        <translation>Schreibt das fertige Objekt in eine neue SLT-Datei</translation>
    </message>
    <message>
        <source>View help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Opens the help page</source>
        <translation>Öffnet die Hilfeseite</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Ends the program; unsaved work is not kept</source>
        <translation>Beendet das Programm; nicht gespeicherte Arbeit geht verloren</translation>
    </message>
    <message>
        <source>Version and copyright</source>
        <translation>Version und Copyright</translation>
    </message>
    <message>
        <source>Show &amp;Texture</source>
        <translation>&amp;Textur anzeigen</translation>
    </message>
    <message>
        <source>Show &amp;Checks Before Saving</source>
        <translation>&amp;Prüfungen vor dem Speichern anzeigen</translation>
    </message>
    <message>
        <source>Open SLT File (LOD 0)</source>
        <translation>SLT-Datei öffnen (LOD 0)</translation>
    </message>
    <message>
        <source>Open SLT File (LOD 1)</source>
        <translation>SLT-Datei öffnen (LOD 1)</translation>
    </message>
    <message>
        <source>Save SLT File As...</source>
        <translation>SLT-Datei speichern unter...</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Open TGA File</source>
        <translation>TGA-Datei öffnen</translation>
    </message>
    <message>
        <source>LOD 1 not added: the object already holds two levels of detail</source>
        <translation>LOD 1 nicht hinzugefügt: Das Objekt enthält bereits zwei Detailstufen</translation>
    </message>
    <message>
        <source>LOD 1 not added: no LOD 0 source is open</source>
        <translation>LOD 1 nicht hinzugefügt: Es ist keine LOD-0-Quelle geöffnet</translation>
    </message>
    <message>
        <source>&amp;Recent Files</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;%1  %2</source>
        <comment>a recent file: its number and its path</comment>
        <translation>&amp;%1  %2</translation>
    </message>
    <message>
        <source>&amp;Clear Recent Files</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;About %1...</source>
        <translation>Ü&amp;ber %1...</translation>
    </message>
    <message>
        <source>The file no longer exists; it was taken off the recent files.</source>
        <translation>Die Datei gibt es nicht mehr; sie wurde aus der Liste der zuletzt geöffneten Dateien entfernt.</translation>
    </message>
    <message>
        <source>&amp;Objects...</source>
        <translation>&amp;Objekte...</translation>
    </message>
</context>
</TS>
