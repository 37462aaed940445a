#pragma once
// The Save As flow, shared by every front end.

#include "format/LineList.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace mw {
class MessageSink;
}

namespace slt {

namespace msg {
inline const char EnterTextureMap[] = "Please enter a TextureMap name";
inline const char CompleteColorKey[] = "Please complete all ColorKey entries";
} // namespace msg

// What the window holds when Save As is pressed.
struct SaveValues {
    QByteArray textureMap;   // txtTextureMap
    int addColorKey = 0;     // chkAddColorKey: 0, 1 or 2
    QByteArray colorKey[3];  // mskColorKey0..2
    int addLOD1 = 0;         // chkAddLOD1: 0, 1 or 2
    QByteArray autoLOD0;     // mskAutoLOD0
    QByteArray autoLOD1;     // mskAutoLOD1
};

// In this order, so a front end can keep its controls in a table.
enum class InputField { TextureMap, ColorKey0, ColorKey1, ColorKey2 };

struct InputProblem {
    const char *message;
    InputField focus; // where the keyboard focus goes
};

// The checks made before the save dialog opens.
std::optional<InputProblem> CheckSaveInputs(const SaveValues &values);

// Rewrites the documents from their loaded lines as a save does, writing nothing.
void RewriteForSave(LineDocument &lstDataLOD0, LineDocument &lstDataLOD1, const SaveValues &values,
                    mw::MessageSink &sink);

// The documents as they stand into the output file: the LOD 0 lines alone (addLOD1 0) or the
// combined file. True when the file was written.
bool WriteOutput(const LineDocument &lstDataLOD0, const LineDocument &lstDataLOD1, int addLOD1,
                 const QString &path, mw::MessageSink &sink);

// Rewrites the documents from their loaded lines and writes the output file: the LOD 0 lines
// alone (addLOD1 0) or the combined file. True when the file was written.
bool SaveAs(LineDocument &lstDataLOD0, LineDocument &lstDataLOD1, const SaveValues &values,
            const QString &path, mw::MessageSink &sink);

} // namespace slt
