// The layer directory rows of the options and the export dialog: one table
// of cases run through the rule itself and through both dialogs, and the
// directory rows both dialogs are built of.
#include "DirectoryRow.h"
#include "LayerDirRule.h"
#include "OptionsDialogUnit.h"
#include "SaveImagesDialogUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// What a dialog offers for its layer rows.
struct TLayerRows {
    std::function<void(const QString &)> SetImageDir;
    std::function<void(bool)> SetRelativePaths;
    std::function<void(const QString &)> SetPixImageDir, SetMaskImageDir, SetShadowImageDir;
    std::function<QString()> PixImageDir, MaskImageDir, ShadowImageDir;
    QList<QLineEdit *> Edits;  // pixel, mask, shadow
};

// Both dialogs name their layer rows and properties alike.
template <class TDialog> TLayerRows RowsOf(TDialog &d)
{
    return {[&d](const QString &v) { d.SetImageDir(v); },     [&d](bool v) { d.SetRelativePaths(v); },
            [&d](const QString &v) { d.SetPixImageDir(v); },  [&d](const QString &v) { d.SetMaskImageDir(v); },
            [&d](const QString &v) { d.SetShadowImageDir(v); }, [&d] { return d.PixImageDir(); },
            [&d] { return d.MaskImageDir(); },                [&d] { return d.ShadowImageDir(); },
            {d.ePixImageDir, d.eMaskImageDir, d.eShadowImageDir}};
}

// "$CWD" stands for the current directory.
QString Resolved(QString Text)
{
    return Text.replace(QStringLiteral("$CWD"), QDir::currentPath());
}

} // namespace

class TestLayerDirs : public QObject {
    Q_OBJECT

private slots:
    void oneRuleForBothDialogs_data();
    void oneRuleForBothDialogs();
    void bothDialogsAreBuiltOfTheSameRows();
};

void TestLayerDirs::oneRuleForBothDialogs_data()
{
    QTest::addColumn<QString>("imageDir");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("returned");

    // Relative paths on: inside, one level up, too far up.
    QTest::newRow("inside") << "/img/sub" << true << "/img/sub/pix" << "pix" << "/img/sub/pix";
    QTest::newRow("one level up") << "/img/sub" << true << "/img/pix" << "../pix" << "/img/sub/../pix";
    QTest::newRow("beside, one level up") << "/img" << true << "/other/pix" << "../other/pix" << "/img/../other/pix";
    QTest::newRow("two levels up stays whole") << "/img/sub" << true << "/pix" << "/pix" << "/pix";
    QTest::newRow("the image dir itself") << "/img" << true << "/img" << "" << "/img/";
    QTest::newRow("a trailing separator") << "/img" << true << "/img/pix/" << "pix" << "/img/pix";
    QTest::newRow("a root image dir") << "/" << true << "/pix" << "pix" << "/pix";
    QTest::newRow("an image dir ending in /") << "/img/" << true << "/img/pix" << "pix" << "/img/pix";
    // A relative text is a row's text already: it stays, and it follows the
    // image directory, whether that is absolute or not.
    QTest::newRow("a relative text") << "/img" << true << "pix" << "pix" << "/img/pix";
    QTest::newRow("a relative image dir") << "img" << true << "pix" << "pix" << "img/pix";
    QTest::newRow("absolute against a relative image dir") << "img" << true << "/abs/pix" << "/abs/pix" << "/abs/pix";
    // Relative paths off: absolute texts stay, relative ones are joined and
    // resolved.
    QTest::newRow("absolute, off") << "/img" << false << "/other/pix" << "/other/pix" << "/other/pix";
    QTest::newRow("relative, off") << "/img" << false << "pix" << "/img/pix" << "/img/pix";
    QTest::newRow("climbing, off") << "/img" << false << "../other" << "/other" << "/other";
    QTest::newRow("a root image dir, off") << "/" << false << "pix" << "/pix" << "/pix";
    QTest::newRow("a relative image dir, off") << "img" << false << "pix" << "$CWD/img/pix" << "$CWD/img/pix";
    // Nothing set shows nothing, so that the export refuses it.
    QTest::newRow("nothing set") << "" << true << "" << "" << "";
    QTest::newRow("nothing set, off") << "" << false << "" << "" << "";
    QTest::newRow("no image dir") << "" << true << "/out/shadow" << "/out/shadow" << "/out/shadow";
}

void TestLayerDirs::oneRuleForBothDialogs()
{
    QFETCH(QString, imageDir);
    QFETCH(bool, relative);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QString, returned);
    shown = Resolved(shown);
    returned = Resolved(returned);

    QCOMPARE(TLayerDirRule::Show(imageDir, value, relative), shown);
    QCOMPARE(TLayerDirRule::Read(imageDir, shown), returned);
    // Showing a row's own text again in the same mode leaves it as it is.
    QCOMPARE(TLayerDirRule::Show(imageDir, shown, relative), shown);

    TOptionsForm options;
    TSaveImagesDialog exportDialog;
    for (const TLayerRows &rows : {RowsOf(options), RowsOf(exportDialog)}) {
        rows.SetImageDir(imageDir);
        rows.SetRelativePaths(relative);
        rows.SetPixImageDir(value);
        rows.SetMaskImageDir(value);
        rows.SetShadowImageDir(value);
        for (QLineEdit *edit : rows.Edits)
            QCOMPARE(edit->text(), shown);
        QCOMPARE(rows.PixImageDir(), returned);
        QCOMPARE(rows.MaskImageDir(), returned);
        QCOMPARE(rows.ShadowImageDir(), returned);
        // Re-forming the rows in the same mode leaves their texts unchanged.
        rows.SetRelativePaths(relative);
        for (QLineEdit *edit : rows.Edits)
            QCOMPARE(edit->text(), shown);
    }
}

void TestLayerDirs::bothDialogsAreBuiltOfTheSameRows()
{
    TOptionsForm options;
    TSaveImagesDialog exportDialog;
    const QList<QLineEdit *> edits{options.eSpriteDir,      options.eScriptDir,      options.eImageDir,
                                   options.eFileListDir,    options.ePixImageDir,    options.eMaskImageDir,
                                   options.eShadowImageDir, options.eBGImage,        exportDialog.eImageDir,
                                   exportDialog.ePixImageDir, exportDialog.eShadowImageDir, exportDialog.eMaskImageDir};
    const auto *first = dynamic_cast<const TDirectoryRow *>(edits.first()->parentWidget());
    QVERIFY(first);
    for (QLineEdit *edit : edits) {
        const auto *row = dynamic_cast<const TDirectoryRow *>(edit->parentWidget());
        QVERIFY2(row, qPrintable(edit->objectName()));
        QCOMPARE(row->Edit, edit);
        QCOMPARE(row->Caption->buddy(), edit);
        QCOMPARE(row->Button->text(), QStringLiteral("..."));
        QCOMPARE(row->height(), first->height());
    }
}

QTEST_MAIN(TestLayerDirs)
#include "tst_layerdirs.moc"
