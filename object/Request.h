#pragma once
// What a script asks of an object, as it typed it: the command line's options or a manifest row.
// Values not given are taken from the LOD 0 source as the window takes them. ObjectModel::apply
// carries one out.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace slt {

struct Request {
    // How messages name the values: as command-line options or as manifest columns.
    enum class Wording { Options, Columns };

    QString lod0;                     // "-": standard input
    QString lod1;                     // "": none; "-": standard input
    QMap<QByteArray, QString> plain;  // plain keyword (its name) to the value to write
    std::optional<QString> colorKey;  // "R,G,B"
    bool noColorKey = false;          // write no colour key
    std::optional<QString> autoLOD;   // "A0,A1"
    QString output;                   // "": none (a check); "-": standard output
    Wording wording = Wording::Options;

    // The name of a value in messages: "--lod1" or "the lod1 column".
    QString valueName(const char *option) const;
};

// "0.25", "-1", "+.5", "3.": a plain decimal number and nothing else.
bool isPlainDecimal(const QString &text);
// "255,0,128": three channels of one to three digits and nothing else.
bool isChannelTriple(const QString &text);

// The first value of the request that is not what it says, as a sentence; nullopt when every
// value is. Nothing is read for this.
std::optional<QString> requestProblem(const Request &request);

} // namespace slt
