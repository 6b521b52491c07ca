/*
 * Turns the loader's three callbacks, which run on the loader's thread, into Events queued under a
 * mutex. The first event after a delivery posts a single queued call to Deliver on the bridge's
 * thread; deliveryPending_ keeps more than one from being outstanding at a time. Deliver drains
 * the whole queue, merges runs of consecutive rows into one RowsInserted signal and emits the
 * other events one by one.
 */
#include "shell/ThumbnailLoaderBridge.h"

#include "widgets/PictureImage.h"

#include <QMetaObject>

#include <utility>

namespace kestor {

ThumbnailLoaderBridge::ThumbnailLoaderBridge(QObject* parent) : QObject(parent) {}

ThumbnailLoaderBridge::~ThumbnailLoaderBridge() {
    // The loader's callbacks reach into this object: end its thread first.
    if (loader_) loader_->Stop();
}

void ThumbnailLoaderBridge::CreateLoader(double scale) {
    ThumbnailLoaderCallbacks callbacks;
    callbacks.RowInserted = [this](uint64_t load, size_t row, const std::string& name) {
        Push({Event::RowEvent, load, row, QString::fromStdString(name), QImage(), false});
    };
    callbacks.ThumbnailReady = [this](uint64_t load, size_t row, const Picture& thumbnail) {
        // Converted here, off the window's thread; only the pixmap is made there.
        QImage image = ToQImage(thumbnail);
        Push({Event::ThumbnailEvent, load, row, QString(), std::move(image), false});
    };
    callbacks.LoadFinished = [this](uint64_t load, bool cancelled) {
        Push({Event::FinishedEvent, load, 0, QString(), QImage(), cancelled});
    };
    loader_ = std::make_unique<ThumbnailLoader>(std::move(callbacks), scale);
}

void ThumbnailLoaderBridge::Push(Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    // A delivery already posted will take this event too.
    if (deliveryPending_) return;
    deliveryPending_ = true;
    // With the bridge as context, the lambda runs on the bridge's thread, and Qt drops the call if
    // the bridge is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void ThumbnailLoaderBridge::Deliver() {
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queue is swapped out under the lock and the signals are emitted after it is
        // released, so slots run without holding up Push on the loader's thread.
        events.swap(events_);
        deliveryPending_ = false;
    }
    // Neighbouring rows of one load go out as one insertion.
    for (size_t i = 0; i < events.size();) {
        const Event& event = events[i];
        if (event.What == Event::RowEvent) {
            QStringList names;
            // A run continues while the rows are consecutive in the same load; rows 5, 6 and 7 of
            // load 3 followed by row 9 emit (3, 5, three names) and then (3, 9, one name).
            size_t j = i;
            while (j < events.size() && events[j].What == Event::RowEvent &&
                   events[j].Load == event.Load && events[j].Row == event.Row + (j - i)) {
                names.append(events[j].Name);
                ++j;
            }
            Q_EMIT RowsInserted(event.Load, static_cast<int>(event.Row), names);
            i = j;
            continue;
        }
        if (event.What == Event::ThumbnailEvent)
            Q_EMIT ThumbnailReady(event.Load, static_cast<int>(event.Row), event.Image);
        else
            Q_EMIT LoadFinished(event.Load, event.Cancelled);
        ++i;
    }
}

} // namespace kestor
