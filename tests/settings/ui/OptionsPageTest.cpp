// "Rebuild all images" on the Options page: shown as the profile keeps it,
// and kept there when the page is applied, without touching the album
// settings the engine sees.

#include "settings/ui/OptionsPage.h"

#include "settings/ConfigStore.h"
#include "settings/SettingsProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace kestor;

class OptionsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        QVERIFY(folder_.isValid());
        ::setenv("KESTOR_CONFIG_DIR", folder_.path().toLocal8Bit().constData(), 1);
        QFile::remove(QString::fromStdString(SettingsProfile::DefaultPath()));
    }

    void FullRegenerationIsKeptInTheProfile_data() {
        QTest::addColumn<int>("stored"); // -1: no profile yet
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no profile, left off") << -1 << false;
        QTest::newRow("no profile, ticked") << -1 << true;
        QTest::newRow("on, unticked") << 1 << false;
        QTest::newRow("on, left on") << 1 << true;
    }

    void FullRegenerationIsKeptInTheProfile() {
        QFETCH(int, stored);
        QFETCH(bool, ticked);
        if (stored >= 0) QVERIFY(SettingsProfile().SetFullRegeneration(stored == 1));

        CKesConfig config;
        SetConfigDefaults(config);
        const auto properties = config.Properties;
        {
            OptionsPage page(config);
            QCOMPARE(page.FullRegenerationBox()->isChecked(), stored == 1);
            page.FullRegenerationBox()->setChecked(ticked);
            page.Apply();
        }
        QCOMPARE(SettingsProfile().FullRegeneration(), ticked);
        OptionsPage reopened(config);
        QCOMPARE(reopened.FullRegenerationBox()->isChecked(), ticked);
        // Page variables the templates read stay as they were.
        QCOMPARE(config.Properties.size(), properties.size());
    }

private:
    QTemporaryDir folder_;
};

QTEST_MAIN(OptionsPageTest)
#include "OptionsPageTest.moc"
