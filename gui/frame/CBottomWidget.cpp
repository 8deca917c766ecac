/*
 * Builds a fixed strip of four styled labels from a small table, placing them side by side in an
 * inner box.
 */
#include "CBottomWidget.h"

#include <QHBoxLayout>
#include <QLabel>

CBottomWidget::CBottomWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CBottomWidget"));
    resize(535, 30);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    // The box has a fixed geometry and sits in no outer layout, so it stays 420 pixels wide when
    // the strip is resized.
    box->setGeometry(10, 0, 420, 30);
    auto* layout = new QHBoxLayout(box);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        // The tr() texts are looked up once, during construction, so a later language change does
        // not reach these labels.
        QString text;
        bool centred;
    } labels[] = {{"labelUserTag", tr("User:"), true},
                  {"labelUser", QStringLiteral("TextLabel"), true},
                  {"labelTimeTag", tr("Time:"), true},
                  {"labelTime", QStringLiteral("TextLabel"), false}};
    for (const auto& l : labels) {
        auto* label = new QLabel(l.text, box);
        label->setObjectName(QLatin1String(l.name));
        if (l.centred)
            label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color:rgb(92,101,118);font-family:Arial Black;font-size:16px;"));
        layout->addWidget(label);
    }
}
