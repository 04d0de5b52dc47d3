#pragma once
// The images of picture objects, read from their files by Qt's image readers and kept
// while the file stays unchanged, so a page redraw does not decode them again.
#include <QImage>
#include <string>

namespace qv {

// The image of a file, null when it cannot be read. A file that changed on disk (its
// modification time or size) is read again.
const QImage& PictureImage(const std::string& path);

}  // namespace qv
