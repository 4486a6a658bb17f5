/*
 * Shows the About dialog: the program icon in a left column beside four text rows (version,
 * licence status, rights notice, README location) and a centred OK button that accepts it.
 * FindReadme picks the README path the last row shows. It first tries the documentation directory
 * reached from strAppDir, then the source tree's README, and otherwise falls back to the installed
 * location.
 */
#include "app/AboutDlg.h"

#include "res/PakrunIcons.h"
#include "PakrunConfig.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace pakrun {

namespace {

// Every line is forced to plain text, so a version, path or translated string holding '<' or '&'
// is shown as written and never parsed as rich text.
QLabel* MakeLine(const QString& strText, const char* pszName, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(QLatin1String(pszName));
    pLabel->setTextFormat(Qt::PlainText);
    return pLabel;
}

} // namespace

CAboutDlg::CAboutDlg(const QString& strAppDir, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("バージョン情報"));
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(DrawAppIcon(32));
    QLabel* pVersion = MakeLine(QStringLiteral("Pakrun  Ver %1").arg(QLatin1String(kPakrunVersion)), "version", this);
    QLabel* pLicence = MakeLine(tr("ライセンス: 未定 (複製・改変・再配布はまだ許諾されていません)"), "licence", this);
    QLabel* pNotice = MakeLine(QStringLiteral("Copyright (C) 2024-2026 Pakrun"), "notice", this);
    QLabel* pReadme = MakeLine(tr("説明書: %1").arg(QDir::toNativeSeparators(FindReadme(strAppDir))), "readme", this);
    // Only the README row can be selected, so its path can be copied out of the dialog.
    pReadme->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pButtons->setCenterButtons(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->setHorizontalSpacing(16);
    // The icon spans rows 0 to 3 in column 0, so the four text rows sit to its right.
    pLayout->addWidget(pIcon, 0, 0, 4, 1, Qt::AlignCenter);
    pLayout->addWidget(pVersion, 0, 1, Qt::AlignHCenter);
    pLayout->addWidget(pLicence, 1, 1);
    pLayout->addWidget(pNotice, 2, 1);
    pLayout->addWidget(pReadme, 3, 1);
    pLayout->addWidget(pButtons, 4, 0, 1, 2);
    // The dialog takes its layout's size and cannot be resized.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::FindReadme(const QString& strAppDir)
{
    // strAppDir is joined to the relative part without a separator, so it must already end in '/';
    // cleanPath then collapses any "." or ".." segments in that part.
    const QString strInstalled =
        QDir::cleanPath(strAppDir + QString::fromUtf8(kDocDirFromBinDir) + QStringLiteral("/README.md"));
    if (QFileInfo::exists(strInstalled))
        return strInstalled;
    const QString strSource = QString::fromUtf8(kSourceReadme);
    // When neither file exists, the installed path is still returned, so the row shows where an
    // install would put the README.
    return QFileInfo::exists(strSource) ? strSource : strInstalled;
}

} // namespace pakrun
