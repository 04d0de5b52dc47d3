#include "platform/picture_images.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <unordered_map>

namespace qv {
namespace {

struct KeptImage {
  QDateTime modified;
  qint64 size = -1;
  QImage image;
};

// Few pictures stand in a drawing; more than this many different files read means the
// oldest kept ones are no longer shown.
constexpr std::size_t kKeptLimit = 64;

std::unordered_map<std::string, KeptImage>& Kept() {
  static std::unordered_map<std::string, KeptImage> kept;
  return kept;
}

}  // namespace

const QImage& PictureImage(const std::string& path) {
  static const QImage none;
  if (path.empty()) return none;
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) return none;
  auto& kept = Kept();
  auto it = kept.find(path);
  if (it != kept.end() && it->second.modified == info.lastModified() && it->second.size == info.size())
    return it->second.image;
  if (it == kept.end() && kept.size() >= kKeptLimit) kept.clear();
  QImageReader reader(info.absoluteFilePath());
  reader.setAutoTransform(true);
  KeptImage entry{info.lastModified(), info.size(), reader.read()};
  return (kept[path] = std::move(entry)).image;
}

}  // namespace qv
