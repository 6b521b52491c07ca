#pragma once
// The image information bar (CImageInfoBar, titled "Image Info Bar"): a docking bar holding the
// image information pane, which fills it at every size. The photo preview's
// frame docks it; the main window's "Image Info Bar" command shows and hides it.

#include <QDockWidget>

namespace kestor {

class ImageInfoPane;

class ImageInfoBar : public QDockWidget {
    Q_OBJECT
public:
    explicit ImageInfoBar(QWidget* parent = nullptr);

    ImageInfoPane* Pane() const { return pane_; }

private:
    ImageInfoPane* pane_;
};

} // namespace kestor
