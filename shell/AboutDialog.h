#pragma once
// "About Kestor": the program's picture, name, version and maker.

#include <QDialog>

namespace kestor {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace kestor
