#pragma once
// Kestor's image operations in one include: decoding and encoding pictures,
// fitting, scaling with the watermark, folder images, thumbnails and turns.

#include "imaging/FitRect.h"
#include "imaging/FolderImage.h"
#include "imaging/ImageEncoders.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/MainAndThumbnailWriter.h"
#include "imaging/Picture.h"
#include "imaging/PictureIo.h"
#include "imaging/PictureTransforms.h"
#include "imaging/ScaledImageWriter.h"
