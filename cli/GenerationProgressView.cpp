/*
 * Shows a shared GenerationProgress as a bar line redrawn in place on a terminal, or as one plain
 * line per tenth of the work otherwise. Update may be called any number of times, and Finish ends
 * the run.
 */
#include "GenerationProgressView.h"

#include "ProgressBar.h"

#include <string>
#include <unistd.h>

namespace kestor {

GenerationProgressView::GenerationProgressView(const GenerationProgress& progress, std::FILE* out)
    : progress_(progress), out_(out), terminal_(isatty(fileno(out)) != 0) {}

void GenerationProgressView::Update() {
    int total = progress_.ImagesTotal + progress_.HtmlTotal;
    int done = progress_.ImagesDone + progress_.HtmlDone;
    if (total <= 0) return;
    if (done > total) done = total;
    // Widening to long long keeps done*100 from overflowing int; for example, 7 of 40 files gives
    // 700/40 = 17 percent.
    int percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    if (!terminal_) {
        int tenth = percent / 10;
        // lastTenth_ starts at -1, so the first call prints even at 0 percent; 17 and 19 percent
        // share tenth 1 and print once.
        if (tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(out_, "kestor-cli: %d%% (%d of %d files)\n", percent, done, total);
        std::fflush(out_);
        return;
    }
    std::string file = progress_.CurrentFile();
    // Keeps the last 37 characters behind "..." so the name fits the 40-wide padded field.
    if (file.size() > 40) file = "..." + file.substr(file.size() - 37);
    std::string bar = ProgressBar(percent);
    std::fprintf(out_, "\r%s %3d%%  images %d/%d  pages %d/%d  %-40s", bar.c_str(), percent,
                 progress_.ImagesDone.load(), progress_.ImagesTotal.load(),
                 progress_.HtmlDone.load(), progress_.HtmlTotal.load(), file.c_str());
    std::fflush(out_);
    drawn_ = true;
}

void GenerationProgressView::Finish() {
    Update();
    if (terminal_ && drawn_) std::fputc('\n', out_);
    std::fflush(out_);
}

} // namespace kestor
