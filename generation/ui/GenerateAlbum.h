#pragma once
// The desktop program's "Generate album" after its settings are known: runs
// the generation behind the modal "Generating..." dialog, reports a failure,
// and after a finished run shows the View Album dialog, which records the
// album in the history when it closes.
//
// Two roads lead here. The main window's Album Setting dialog applies its
// pages to the configuration first and then calls RunPreparedGeneration;
// RunGeneration applies the saved settings itself (asking whether to clean an
// output folder that is not empty), as kestor-cli does.

#include "album/AlbumHistory.h"
#include "album/AlbumProject.h"
#include "engine/KesConfig.h"
#include "generation/GenerationPipeline.h"
#include "publish/ui/AlbumActions.h"

class QWidget;

namespace kestor {

// Generates with the settings already applied to `config`. Returns once the
// generation thread has ended and, after a finished run, the View Album dialog
// has closed, so the caller may change the album again. The history is saved
// at once after a finished run.
GenerationOutcome RunPreparedGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                        AlbumHistory& history, const AlbumActions& actions);

// Applies the saved settings, then as RunPreparedGeneration. Settings that
// were refused give Result -1 with their message shown; Cancel on the clean
// question gives a cancelled outcome.
GenerationOutcome RunGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                AlbumHistory& history, const AlbumActions& actions = {});

} // namespace kestor
