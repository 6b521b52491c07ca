#pragma once
// Pictures, folders and message answers shared by the viewing tests. Test
// pictures are made with the image library and written as real files.

#include "imaging/ImageEncoders.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Picture.h"
#include "imaging/PictureIo.h"

#include "widgets/MessagePrompt.h"

#include "tests/support/PromptLog.h"

#include "tests/support/TestPictures.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QString>

#include <deque>
#include <string>
#include <vector>

using namespace kestor;

namespace viewing_test {

// A uniform 8-bit RGB picture.
inline Picture SolidPicture(int width, int height, const QColor& colour) {
    return SolidTestPicture(width, height, colour.red(), colour.green(), colour.blue());
}

// A blue picture with a red square in its top-left corner, so every turn
// and mirror moves the square to a corner of its own.
inline Picture MarkedPicture(int width, int height) {
    Picture picture = SolidPicture(width, height, QColor(0, 0, 255));
    const Picture mark = SolidPicture(width / 8, height / 8, QColor(255, 0, 0));
    picture.Image = picture.Image.insert(mark.Image, 0, 0).copy_memory();
    return picture;
}

inline bool WriteJpeg(const QString& path, const Picture& picture) {
    return SavePicture(picture, path.toStdString(), *JpegEncoder()).IsOk();
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using ::PromptLog;

} // namespace viewing_test
