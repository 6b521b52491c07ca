/*
 * Checks the drag payload that carries picture indices: a count, then the indices, each
 * little-endian in four bytes, so two indices take twelve bytes. An empty list round-trips to
 * empty. Decoding gives no value for a block too short for its count, one missing promised
 * indices, or one whose count is absurd.
 */
#include "shell/ImageDragData.h"

#include <QTest>

using namespace kestor;

class ImageDragDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void BlockIsCountThenLittleEndianIndices();
    void ShortOrAbsurdBlocksAreRefused();
};

void ImageDragDataTest::BlockIsCountThenLittleEndianIndices() {
    const QByteArray block = EncodeImageIndices({1, 258});
    QCOMPARE(block, QByteArray("\x02\x00\x00\x00\x01\x00\x00\x00\x02\x01\x00\x00", 12));
    QCOMPARE(DecodeImageIndices(block).value(), (std::vector<size_t>{1, 258}));
    QCOMPARE(DecodeImageIndices(EncodeImageIndices({})).value(), std::vector<size_t>{});
}

void ImageDragDataTest::ShortOrAbsurdBlocksAreRefused() {
    QVERIFY(!DecodeImageIndices(QByteArray("\x01\x00", 2)).has_value());
    QVERIFY(!DecodeImageIndices(QByteArray("\x02\x00\x00\x00\x01\x00\x00\x00", 8)).has_value());
    QVERIFY(!DecodeImageIndices(QByteArray("\xff\xff\xff\xff", 4)).has_value());
}

QTEST_GUILESS_MAIN(ImageDragDataTest)
#include "ImageDragDataTest.moc"
