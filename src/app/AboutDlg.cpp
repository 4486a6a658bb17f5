#include "app/AboutDlg.h"

#include "res/PakrunIcons.h"
#include "PakrunConfig.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace pakrun {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("バージョン情報"));
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(DrawAppIcon(32));
    auto* pVersion = new QLabel(QStringLiteral("Pakrun  Ver %1").arg(QLatin1String(kPakrunVersion)), this);
    pVersion->setObjectName(QStringLiteral("version"));
    pVersion->setTextFormat(Qt::PlainText);
    auto* pWeb = new QLabel(QStringLiteral("https://pakrun.example.org/"), this);
    auto* pNotice = new QLabel(QStringLiteral("Copyright (C) 2024 Pakrun"), this);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pButtons->setCenterButtons(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->setHorizontalSpacing(16);
    pLayout->addWidget(pIcon, 0, 0, 3, 1, Qt::AlignCenter);
    pLayout->addWidget(pVersion, 0, 1, Qt::AlignHCenter);
    pLayout->addWidget(pWeb, 1, 1, Qt::AlignHCenter);
    pLayout->addWidget(pNotice, 2, 1, Qt::AlignHCenter);
    pLayout->addWidget(pButtons, 3, 0, 1, 2);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace pakrun
