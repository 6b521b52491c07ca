#pragma once
// The desktop program's "Generate album" with the saved settings: applies
// them (asking whether to clean a folder that is not empty), runs the
// generation behind the modal progress dialog, reports a failure, records a
// finished album in the history and names the page it starts with.

#include "album/AlbumHistory.h"
#include "album/AlbumProject.h"
#include "engine/KesConfig.h"
#include "generation/GenerationPipeline.h"

class QWidget;

// Returns once the generation thread has ended, so the caller may change the
// album again. Settings that were refused give Result -1 with their message;
// Cancel on the clean question gives a cancelled outcome. The history is
// saved at once after a finished run.
GenerationOutcome RunGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                AlbumHistory& history);
