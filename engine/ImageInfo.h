#pragma once
// One picture's camera and file facts, as the JPEG/EXIF reader fills it.
// Plain record of fixed layout: copied by value inside AlbumImage and read field
// by field by the engine, so both deliverables build against this one definition.

#include <cstdint>

struct ImageInfo {
    char ExifVersion[5];
    char CameraMake[32];
    char CameraModel[40];
    char DateTime[20];
    int32_t Height;
    int32_t Width;
    int32_t Orientation;
    int32_t IsColor;
    int32_t Process;
    int32_t FlashUsed;
    float FocalLength;
    float ExposureTime;
    float ApertureFNumber;
    float Distance;
    float CCDWidth;
    float ExposureBias;
    int32_t LightSource;
    int32_t MeteringMode;
    int32_t ExposureProgram;
    int32_t ISOEquivalent;
    int32_t CompressionLevel;
    float FocalPlaneXRes;
    float FocalPlaneYRes;
    float FocalPlaneUnit;
    float XResolution;
    float YResolution;
    float ResolutionUnit;
    float Brightness;
    char Comments[1000];
    uint8_t IsExif;
    float FileSize; // kilobytes (bytes x 0.001)
    char FileName[256];
    char FileDate[64];
};
