#include "shell/AboutDialog.h"

#include "widgets/AppIcons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kestor {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Kestor"));
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcon("kestor").pixmap(QSize(96, 96)));
    picture->setAccessibleName(tr("Kestor"));
    picture->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(tr("<b>Kestor</b> %1").arg(QApplication::applicationVersion()), this);
    QFont larger = name->font();
    // The name is drawn at 1.4 times the dialog font's point size, so 9 pt becomes 12.6 pt.
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    name->setFont(larger);
    auto* product = new QLabel(tr("Brackenly Web Album"), this);
    auto* text = new QLabel(tr("Turns folders of photos into web photo albums: index pages of "
                               "thumbnails, a page for every photo, ready to open, mail or "
                               "upload."),
                            this);
    text->setWordWrap(true);
    auto* copyright = new QLabel(tr("Copyright \u00a9 Brackenly"), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(18);
    // The picture spans rows 0 to 3 beside the four text labels, and the buttons take both columns
    // in row 4. Column 1 stretches, so extra width goes to the text rather than the picture.
    layout->addWidget(picture, 0, 0, 4, 1);
    layout->addWidget(name, 0, 1);
    layout->addWidget(product, 1, 1);
    layout->addWidget(text, 2, 1);
    layout->addWidget(copyright, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(420);
}

} // namespace kestor
