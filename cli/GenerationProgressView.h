#pragma once
// Shows a generation run's progress on stderr while it runs: a bar with counts
// and the current file on a terminal, one line per tenth of the work otherwise
// (so logs stay short).

#include "engine/GenerationProgress.h"

#include <cstdio>

namespace kestor {

class GenerationProgressView {
public:
    GenerationProgressView(const GenerationProgress& progress, std::FILE* out);
    // Draws what changed since the last call.
    void Update();
    // Ends the bar's line.
    void Finish();

private:
    const GenerationProgress& progress_;
    std::FILE* out_;
    bool terminal_;
    int lastTenth_ = -1;
    bool drawn_ = false;
};

} // namespace kestor
