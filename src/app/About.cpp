/*
 * Builds the about box and fills it with the program's version data. The constructor registers the
 * embedded icon, creates the widgets with placeholder texts and then runs FormCreate, which asks
 * the installed reader, or ProgramVersionInfo when there is none, and lays the texts out to fit.
 * The reader is one global shared by all boxes and is asked while a box is built, so installing
 * another one does not change a box that already exists.
 */
#include "About.h"

#include "BuildInfo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// Stays outside any namespace because Q_INIT_RESOURCE cannot be used inside one. The explicit call
// matters when the resource comes from a static library, where it would otherwise not be
// registered.
static void InitAboutResources()
{
    // The static local makes the registration run once, however many boxes are created.
    static const bool done = [] {
        Q_INIT_RESOURCE(kavrin);
        return true;
    }();
    (void)done;
}

namespace {
std::function<TVersionInfo()> gVersionInfoReader;
// Width of the notice and the comments: the panel less 8 pixels either side.
constexpr int TextWidth = 265;
}

TVersionInfo ProgramVersionInfo()
{
    TVersionInfo info;
    info.Major = BuildInfo::VersionMajor;
    info.Minor = BuildInfo::VersionMinor;
    info.Release = BuildInfo::VersionRelease;
    info.Build = BuildInfo::VersionBuild;
    info.ProductName = QString::fromUtf8(BuildInfo::ProductName);
    info.LegalCopyright = QString::fromUtf8(BuildInfo::LegalCopyright);
    info.Comments = QString::fromUtf8(BuildInfo::Comments);
    return info;
}

void SetVersionInfoReader(std::function<TVersionInfo()> Reader)
{
    gVersionInfoReader = std::move(Reader);
}

QString TAboutBox::VersionText(const TVersionInfo &Info)
{
    // Chaining arg() is fine here because numbers cannot bring in a new % marker; a text argument
    // could.
    return QStringLiteral("Version :%1.%2.%3.%4").arg(Info.Major).arg(Info.Minor).arg(Info.Release).arg(Info.Build);
}

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    InitAboutResources();
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(298, 213);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 281, 161);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 96, 72);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/kavrin/about.png")));
    ProductName = new QLabel(QStringLiteral("Product Name"), Panel1);
    ProductName->move(88 + 24, 16);
    Version = new QLabel(QStringLiteral("Version"), Panel1);
    Version->move(88 + 24, 40);
    Copyright = new QLabel(QStringLiteral("Copyright"), Panel1);
    Copyright->setGeometry(8, 80, TextWidth, 16);
    Comments = new QLabel(QStringLiteral("Comments"), Panel1);
    Comments->setGeometry(8, 104, TextWidth, 49);
    // The notice and the comments are build data of any length: both wrap
    // within the panel instead of running past its right edge.
    for (QLabel *label : {Copyright, Comments}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Without this a QLabel guesses the format, and version texts that look like markup would be
    // shown as rich text.
    for (QLabel *label : {ProductName, Version, Copyright, Comments})
        label->setTextFormat(Qt::PlainText);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Has to follow the creation of the labels, since FormCreate writes to them through the member
    // pointers.
    FormCreate();

    // Centred on the screen, not over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TAboutBox::FormCreate()
{
    const TVersionInfo info = gVersionInfoReader ? gVersionInfoReader() : ProgramVersionInfo();
    Version->setText(VersionText(info));
    Comments->setText(info.Comments);
    Copyright->setText(QStringLiteral("Copyright:  ") + info.LegalCopyright);
    ProductName->setText(info.ProductName);
    for (QLabel *label : {ProductName, Version})
        label->adjustSize();
    // A notice that takes more than one line pushes the comments down; the
    // comments keep at least their place and end inside the panel's bevel.
    const int copyrightHeight = qMax(Copyright->fontMetrics().height(), Copyright->heightForWidth(TextWidth));
    Copyright->setGeometry(8, 80, TextWidth, copyrightHeight);
    // bottom() is the label's last row, hence the + 1. A notice 16 pixels high gives 80 + 16 + 8 =
    // 104, the usual place; one of 32 pixels moves the comments to 120.
    const int commentsTop = qMax(104, Copyright->geometry().bottom() + 1 + 8);
    // With a frame 1 pixel wide this is 161 - 2 - 2 = 157, so comments starting at 120 get 37 rows
    // instead of 49. A still taller notice leaves them height 0, never a negative one.
    const int panelBottom = Panel1->height() - 2 * Panel1->frameWidth() - 2;
    Comments->setGeometry(8, commentsTop, TextWidth, qMax(0, qMin(49, panelBottom - commentsTop)));
}
