#pragma once
// Texture lookups shared by the objects of one run (a check of many files, a batch, the Objects
// window's rows), thread-safe. A folder is listed at most once, and a name looked up in it at most
// once, until its modification time moves on (a file made, removed or renamed in it moves it), so
// that objects side by side in a big folder share one listing for the names it must scan for.
// A run that writes into the folder itself says so (ownChange): its own files alone do not make
// the folder be listed again.

#include "texture/Texture.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace slt {

class TextureLookups {
public:
    TextureLookups();
    ~TextureLookups();
    TextureLookups(const TextureLookups &) = delete;
    TextureLookups &operator=(const TextureLookups &) = delete;

    // What findTexture(textureMap, lod0SourcePath) finds, from what is kept of the folder.
    TextureLookup find(QByteArrayView textureMap, const QString &lod0SourcePath);

    // change puts the run's own file at filePath (a rename into its place; it may throw, which
    // passes on). What is kept of its folder takes the new name in, where nothing but this change
    // moved the folder's time meanwhile; otherwise it is listed again when next needed.
    void ownChange(const QString &filePath, const std::function<void()> &change);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace slt
