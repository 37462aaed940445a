#include "object/SaveFlow.h"

#include "save/Output.h"
#include "format/Updates.h"

namespace slt {

std::optional<InputProblem> CheckSaveInputs(const SaveValues &values)
{
    if (values.textureMap.isEmpty())
        return InputProblem{msg::EnterTextureMap, InputField::TextureMap};
    if (values.addColorKey > 0) {
        // The lowest empty channel takes the focus.
        static const InputField fields[3] = {InputField::ColorKey0, InputField::ColorKey1,
                                             InputField::ColorKey2};
        for (int i = 0; i < 3; ++i)
            if (values.colorKey[i].isEmpty())
                return InputProblem{msg::CompleteColorKey, fields[i]};
    }
    return std::nullopt;
}

void RewriteForSave(LineDocument &lstDataLOD0, LineDocument &lstDataLOD1, const SaveValues &values,
                    mw::MessageSink &sink)
{
    // Start from the loaded lines, so a repeated save writes what a first save with these values
    // would, instead of stacking a second set of LOD lines on the first.
    lstDataLOD0.restore();
    lstDataLOD1.restore();
    UpdateTextureMapLOD0(lstDataLOD0.lines(), values.textureMap, sink);
    UpdateColorKeyLOD0(lstDataLOD0.lines(), values.addColorKey, values.colorKey, sink);
    if (values.addLOD1 > 0) {
        UpdateLODInformation(lstDataLOD0.lines(), values.addLOD1, values.autoLOD0, values.autoLOD1, sink);
        UpdateLOD1(lstDataLOD1.lines(), sink);
    }
}

bool WriteOutput(const LineDocument &lstDataLOD0, const LineDocument &lstDataLOD1, int addLOD1,
                 const QString &path, mw::MessageSink &sink)
{
    if (addLOD1 > 0)
        return SaveFileCombined(lstDataLOD0.lines(), lstDataLOD1.lines(), path, sink);
    return SaveFileLOD0(lstDataLOD0.lines(), path, sink);
}

bool SaveAs(LineDocument &lstDataLOD0, LineDocument &lstDataLOD1, const SaveValues &values,
            const QString &path, mw::MessageSink &sink)
{
    RewriteForSave(lstDataLOD0, lstDataLOD1, values, sink);
    return WriteOutput(lstDataLOD0, lstDataLOD1, values.addLOD1, path, sink);
}

} // namespace slt
