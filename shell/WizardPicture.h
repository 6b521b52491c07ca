#pragma once
// A piece of the program's artwork on a wizard page. It is painted from the
// scalable original at the screen's pixel density each time, so it stays sharp
// on high-density screens and when the page moves to another screen.

#include <QIcon>
#include <QSize>
#include <QWidget>

namespace kestor {

class WizardPicture : public QWidget {
    Q_OBJECT
public:
    // `name`: the artwork file "<name>.svg"; `size`: its size on the page.
    // Missing artwork leaves the place empty.
    WizardPicture(const QString& name, const QSize& size, QWidget* parent = nullptr);

    bool HasArtwork() const { return !icon_.isNull(); }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
    QSize size_;
};

} // namespace kestor
