#pragma once
// The main window's worker thread: turns and mirrors the document's picture
// for the photo preview, so a large photo never stalls the window. Requests
// run one at a time, in the order they were made; the picture is taken out of
// the document, turned outside its lock and handed back. After each turn the
// worker emits Transformed from its own thread: connect it queued, so the view
// re-lays out and repaints on the user-interface thread.
//
// Whoever else replaces the document's picture (Save, selecting another
// picture) does so under a Hold, so no turn runs in between and no turn is
// written back over the new picture.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kestor {

class CKestorDoc;
enum class RotateFlipTurn;

class TransformWorker : public QObject {
    Q_OBJECT
public:
    explicit TransformWorker(CKestorDoc& doc, QObject* parent = nullptr);
    ~TransformWorker() override;
    TransformWorker(const TransformWorker&) = delete;
    TransformWorker& operator=(const TransformWorker&) = delete;

    // Queues a turn of the document's picture. Ignored once stopped.
    void RequestTransform(RotateFlipTurn turn);

    // Ends the thread and waits for it; turns still queued are dropped. The
    // main window calls it on close, before any view goes; safe to repeat.
    void Stop();

    // While a Hold lives, no turn runs: making one waits until every queued
    // turn has run, so the picture the holder sees has all the user's turns.
    class Hold {
    public:
        explicit Hold(TransformWorker& worker);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TransformWorker& worker_;
    };

Q_SIGNALS:
    // A turn has been applied to the document's picture (emitted on the
    // worker thread).
    void Transformed();

private:
    void Run();
    bool ApplyTurn(RotateFlipTurn turn);

    CKestorDoc& doc_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RotateFlipTurn> pending_;
    bool stopping_ = false;
    bool running_ = false;
    int holds_ = 0;
    std::thread thread_;
};

} // namespace kestor
