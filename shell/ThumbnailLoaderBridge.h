#pragma once
// Carries the thumbnail loader's events from its thread to the user-interface
// thread. The loader never waits for the window: events are queued and handed
// on in batches by one queued call, so thousands of rows cost a few repaints,
// and a wait of the window for the loader cannot deadlock.

#include "album/ThumbnailLoader.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace kestor {

class ThumbnailLoaderBridge : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailLoaderBridge(QObject* parent = nullptr);
    ~ThumbnailLoaderBridge() override;

    // The loader whose events this bridge carries; made with the bridge, at
    // `scale` device pixels per list pixel.
    ThumbnailLoader& Loader() { return *loader_; }
    bool HasLoader() const { return loader_ != nullptr; }
    void CreateLoader(double scale);

Q_SIGNALS:
    void RowsInserted(quint64 load, int first, const QStringList& names);
    void ThumbnailReady(quint64 load, int row, const QImage& thumbnail);
    void LoadFinished(quint64 load, bool cancelled);

private:
    struct Event {
        enum Kind { RowEvent, ThumbnailEvent, FinishedEvent } What;
        uint64_t Load;
        size_t Row;
        QString Name;
        QImage Image;
        bool Cancelled;
    };

    void Push(Event event);
    void Deliver();

    std::mutex mutex_;
    std::vector<Event> events_;
    bool deliveryPending_ = false;
    std::unique_ptr<ThumbnailLoader> loader_;
};

} // namespace kestor
