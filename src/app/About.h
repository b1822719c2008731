// The about box: product name, file version, legal notice and comments of
// the program's version data.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;

// The program's version data: the file version (major, minor, release,
// build) and three texts.
struct TVersionInfo {
    std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    QString ProductName;
    QString LegalCopyright;
    QString Comments;
};

// The version data built into the program.
TVersionInfo ProgramVersionInfo();

// Where the about box reads its version data; tests install their own.
// An empty function goes back to ProgramVersionInfo.
void SetVersionInfoReader(std::function<TVersionInfo()> Reader);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Creates the box and runs FormCreate, which reads the version data.
    explicit TAboutBox(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;

    // The version line of a file version: "Version :1.2.3.4".
    static QString VersionText(const TVersionInfo &Info);

private:
    void FormCreate();
};
