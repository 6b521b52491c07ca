/*
 * Builds a five-page wizard that collects a new FTP site's name, host, login, and remote folder.
 * The constructor copies defaults from the settings profile first, then creates each page; the
 * page builders keep pointers to their fields. While the user moves through the pages,
 * validateCurrentPage refuses to leave the name or host page while its field is empty. After the
 * wizard is accepted, Site and ConnectNow read the fields as they stand and combine them with the
 * copied profile defaults.
 */
#include "publish/ui/ConnectionWizard.h"

#include "publish/ui/ControlNaming.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWizardPage>

namespace kestor {

namespace {

// The user name that ticking Anonymous writes into the user field.
const char* const kAnonymousLogin = "anonymous";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A folder whose pages rise along an arrow towards a server: the wizard's
// header picture and, taller and on a coloured band, its watermark.
void PaintUploadEmblem(QPainter& painter, const QRectF& box) {
    // The emblem is drawn in 64-by-64 units scaled to the box width. The header's 64-wide box
    // gives 1 unit per pixel, and the watermark's 80-wide box gives 1.25, so the 64-unit drawing
    // fills 80 by 80 pixels.
    const qreal unit = box.width() / 64.0;
    // Saving the painter state here and restoring it at the end keeps the translate, scale, pen
    // and brush from leaking into the caller's later painting.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(unit, unit);
    painter.setRenderHint(QPainter::Antialiasing);

    // The server: two stacked drive bays.
    painter.setPen(QPen(QColor(40, 55, 80), 1.5));
    // Draws two bays of 10 units' height at y 4 and y 16, each with a small green light at x 55 on
    // its vertical centre.
    for (int bay = 0; bay < 2; ++bay) {
        QRectF drive(34, 4 + bay * 12, 26, 10);
        painter.setBrush(QColor(120, 140, 170));
        painter.drawRoundedRect(drive, 2, 2);
        painter.setBrush(QColor(120, 230, 120));
        painter.drawEllipse(QPointF(55, drive.center().y()), 1.6, 1.6);
    }
    // The folder.
    QPainterPath folder;
    folder.moveTo(4, 40);
    folder.lineTo(14, 40);
    folder.lineTo(17, 36);
    folder.lineTo(28, 36);
    folder.lineTo(28, 60);
    folder.lineTo(4, 60);
    folder.closeSubpath();
    painter.setBrush(QColor(235, 190, 70));
    painter.setPen(QPen(QColor(150, 105, 20), 1.5));
    painter.drawPath(folder);
    // A page on its way up.
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.drawRect(QRectF(19, 22, 10, 13));
    // The arrow from the folder to the server.
    painter.setPen(QPen(QColor(30, 110, 200), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // The curve rises from the folder top at (12, 34) to (30, 11), just short of the arrowhead tip
    // at (33, 11).
    arc.moveTo(12, 34);
    arc.quadTo(12, 12, 30, 11);
    painter.drawPath(arc);
    painter.setBrush(QColor(30, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(33, 11), QPointF(27, 6), QPointF(27, 16)}));
    painter.restore();
}

QPixmap HeaderPicture() {
    QPixmap picture(64, 64);
    // A QPixmap of a given size starts with undefined content, so it is cleared to transparent;
    // the corners around the emblem then show the wizard's own background.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    PaintUploadEmblem(painter, QRectF(0, 0, 64, 64));
    return picture;
}

QPixmap WatermarkPicture() {
    QPixmap picture(164, 386);
    QPainter painter(&picture);
    // There is no clear here because the gradient fill covers every pixel of the watermark.
    QLinearGradient band(0, 0, 0, picture.height());
    band.setColorAt(0, QColor(28, 74, 140));
    band.setColorAt(1, QColor(96, 160, 220));
    painter.fillRect(picture.rect(), band);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.setPen(Qt::NoPen);
    // This translucent white disc spans 22..142 by 30..150 and so is centred at (82, 90), the same
    // centre as the emblem's box of 42..122 by 50..130.
    painter.drawEllipse(QRectF(22, 30, 120, 120));
    PaintUploadEmblem(painter, QRectF(42, 50, 80, 80));
    return picture;
}

QWizardPage* MakePage(const QString& title, const QString& subTitle) {
    // The page is created without a parent; setPage in the constructor gives it to the wizard,
    // which then owns it.
    auto* page = new QWizardPage;
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

// The caption and the field are both parented to the page, so they live as long as the page; the
// caller keeps the returned field to read its text later.
QLineEdit* AddField(QFormLayout* form, const QString& label, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    auto* caption = new QLabel(label, parent);
    LabelField(caption, field);
    form->addRow(caption, field);
    return field;
}

} // namespace

// The profile values are copied before the body runs, because MakeRemoteFolderPage reads
// defaultLocalPath_ and Site reads the passive-mode and retry settings. The wizard has no page for
// editing those two settings.
ConnectionWizard::ConnectionWizard(const SettingsProfile& profile, MessagePrompt prompt,
                                   QWidget* parent)
    : QWizard(parent), prompt_(std::move(prompt)), emailAddress_(profile.EmailAddress()),
      defaultLocalPath_(profile.DefaultLocalPath()), usePasv_(profile.DefaultUsePASVMode()),
      retries_(profile.DefaultRetries()), retryDelay_(profile.DefaultRetryDelay()) {
    setWindowTitle(tr("Connection Wizard"));
    // The same look on every desktop.
    setWizardStyle(QWizard::ModernStyle);
    // Clearing this option keeps the Back button present on the first page as well.
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setPixmap(QWizard::LogoPixmap, HeaderPicture());

    setPage(kNamePage, MakeNamePage());
    setPage(kHostPage, MakeHostPage());
    setPage(kLoginPage, MakeLoginPage());
    setPage(kRemoteFolderPage, MakeRemoteFolderPage());
    setPage(kFinishPage, MakeFinishPage());
    // The wizard opens on the name page whatever the numeric values of the page ids are.
    setStartId(kNamePage);
    // This runs after the pages are set, and each button's accessible name comes from its
    // displayed text passed through WithoutMnemonic.
    for (QWizard::WizardButton which :
         {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton})
        button(which)->setAccessibleName(WithoutMnemonic(buttonText(which)));
}

QWizardPage* ConnectionWizard::MakeNamePage() {
    QWizardPage* page = MakePage(tr("Profilename"), tr("Name the FTP site you are adding."));
    auto* intro = new QLabel(tr("Enter a label that identifies this site, for example \"My web "
                                "space\". The Site Manager lists the site under this name."),
                             page);
    intro->setWordWrap(true);
    intro->setAccessibleName(intro->text());
    auto* form = new QFormLayout;
    name_ = AddField(form, tr("&Profilename:"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWizardPage* ConnectionWizard::MakeHostPage() {
    QWizardPage* page =
        MakePage(tr("Host address"), tr("Enter the name or address of the FTP server, such as "
                                        "ftp.example.com."));
    auto* form = new QFormLayout(page);
    host_ = AddField(form, tr("&Host address:"), page);
    return page;
}

QWizardPage* ConnectionWizard::MakeLoginPage() {
    QWizardPage* page =
        MakePage(tr("Username and Password"),
                 tr("Enter the user name and password the server knows you by, or log in "
                    "anonymously."));
    auto* form = new QFormLayout(page);
    user_ = AddField(form, tr("&Username:"), page);
    password_ = AddField(form, tr("&Password:"), page);
    // setMaxLength takes an int, hence the cast of the limit constant.
    password_->setMaxLength(static_cast<int>(kMaxPasswordLength));
    password_->setEchoMode(QLineEdit::Password);
    // The stylesheet fixes the mask character by code point, instead of leaving it to the widget
    // style.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    anonymous_ = new QCheckBox(tr("&Anonymous"), page);
    NameAfterText(anonymous_);
    form->addRow(QString(), anonymous_);
    // Toggling Anonymous rewrites the user and password fields; see AnonymousToggled.
    connect(anonymous_, &QCheckBox::toggled, this, &ConnectionWizard::AnonymousToggled);
    return page;
}

QWizardPage* ConnectionWizard::MakeRemoteFolderPage() {
    QWizardPage* page =
        MakePage(tr("Default download folder"),
                 tr("Enter the folder on the server that receives the album, such as "
                    "/myphoto."));
    auto* form = new QFormLayout(page);
    remoteFolder_ = AddField(form, tr("&Remote Folder:"), page);
    // The remote folder is pre-filled from the profile's DefaultLocalPath value.
    remoteFolder_->setText(Text(defaultLocalPath_));
    return page;
}

QWizardPage* ConnectionWizard::MakeFinishPage() {
    QWizardPage* page = MakePage(tr("Completing the Connection Wizard"), QString());
    // Only the finish page has the watermark; the others have the header.
    page->setPixmap(QWizard::WatermarkPixmap, WatermarkPicture());
    auto* text = new QLabel(tr("Congratulations! You have described your FTP site.\n\n"
                               "Click Finish to add it to the Site Manager."),
                            page);
    text->setWordWrap(true);
    text->setAccessibleName(text->text());
    connectNow_ = new QCheckBox(tr("&Connect now"), page);
    NameAfterText(connectNow_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    // The stretch pushes the Connect now box to the bottom of the page.
    layout->addStretch(1);
    layout->addWidget(connectNow_);
    return page;
}

// The fields are read at call time, so the result reflects whatever the user last typed; empty
// login, password or folder text is passed through as empty strings.
CFtpSite ConnectionWizard::Site() const {
    CFtpSite site;
    site.ProfileName = name_->text().toStdString();
    site.Host = host_->text().toStdString();
    site.Login = user_->text().toStdString();
    site.Password = password_->text().toStdString();
    site.RemotePath = remoteFolder_->text().toStdString();
    // The port is always 21 because no page asks for one.
    site.Port = 21;
    site.UsePasv = usePasv_;
    site.Retries = retries_;
    site.RetryDelay = retryDelay_;
    return site;
}

bool ConnectionWizard::ConnectNow() const {
    return connectNow_->isChecked();
}

// QWizard calls this on Next and Finish. Only the name and host pages are checked, so the login
// and remote folder may stay empty.
bool ConnectionWizard::validateCurrentPage() {
    switch (currentId()) {
    case kNamePage:
        return RequireText(name_, tr("You must enter a profile name."));
    case kHostPage:
        return RequireText(host_, tr("You must enter a host address."));
    default:
        return true;
    }
}

bool ConnectionWizard::RequireText(QLineEdit* field, const QString& message) {
    // Any non-empty text passes, including text made only of spaces.
    if (!field->text().isEmpty()) return true;
    MessageRequest request;
    request.Icon = QMessageBox::Warning;
    request.Title = tr("Connection Wizard");
    request.Text = message;
    // After the warning, focus returns to the empty field and the false result keeps the wizard on
    // the current page.
    prompt_(this, request);
    field->setFocus();
    return false;
}

// Ticking the box fills in "anonymous" and the profile's e-mail address and shows the password in
// plain text. Unticking keeps both texts but masks the password again.
void ConnectionWizard::AnonymousToggled(bool anonymous) {
    if (anonymous) {
        user_->setText(QLatin1String(kAnonymousLogin));
        password_->setText(Text(emailAddress_));
    }
    password_->setEchoMode(anonymous ? QLineEdit::Normal : QLineEdit::Password);
}

} // namespace kestor
