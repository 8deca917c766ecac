/*
 * Shows tour projects as cards that follow signals: projectAdded builds a card, projectRemoved
 * takes it away, and the editor's projectEdited refreshes it. A click on a card's preview opens
 * the editor. Its close button asks CGlobalLogic to remove the project, and the card goes when the
 * removal signal comes back. m_cards maps the tour index to the card, and its key order sets the
 * places in the grid, so an add or a removal lays out all cards again.
 */
#include "CTourConfigWidget.h"

#include "CGlobalLogic.h"
#include "CTourProjectConfig.h"
#include "FancyMessageBox.h"
#include "FontFit.h"
#include "LocalText.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

CTourNodeWnd::CTourNodeWnd(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("TourNodeWnd"));
    // Flat, so that the button face does not cover the drawn split.
    setAutoRaise(true);
}

void CTourNodeWnd::setWindowMode(int mode)
{
    m_mode = mode;
    update();
}

QList<QLine> CTourNodeWnd::previewLines(int mode, int W, int H)
{
    QList<QLine> lines;
    switch (mode) {
    // A square split of k by k panes. The last pass draws at W and H, just outside the button, so
    // the visible lines are the inner ones: mode 4 on 150 x 115 shows y = 57 and x = 75.
    case 4: case 9: case 16: case 25: case 36: case 64: {
        const int k = int(std::sqrt(double(mode)));
        for (int i = 1; i <= k; ++i) {
            lines << QLine(0, i * H / k, W, i * H / k);
            lines << QLine(i * W / k, 0, i * W / k, H);
        }
        break;
    }
    // One pane of two thirds each way at the top left, two beside it and three below make 6.
    case 6:
        lines << QLine(2 * W / 3, H / 3, W, H / 3) << QLine(0, 2 * H / 3, W, 2 * H / 3)
              << QLine(W / 3, 2 * H / 3, W / 3, H) << QLine(2 * W / 3, 0, 2 * W / 3, H);
        break;
    // The same on quarters: one pane of three quarters each way, three beside it and four below
    // make 8.
    case 8:
        lines << QLine(3 * W / 4, H / 4, W, H / 4) << QLine(3 * W / 4, 2 * H / 4, W, 2 * H / 4)
              << QLine(0, 3 * H / 4, W, 3 * H / 4) << QLine(W / 4, 3 * H / 4, W / 4, H)
              << QLine(2 * W / 4, 3 * H / 4, 2 * W / 4, H) << QLine(3 * W / 4, 0, 3 * W / 4, H);
        break;
    default:
        break;
    }
    return lines;
}

// The split is drawn first and the flat button face goes over it. The inner scope ends the painter
// before the base class opens its own, since a widget takes one painter at a time.
void CTourNodeWnd::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        painter.setPen(QColor(255, 255, 255, 255));
        painter.drawLines(previewLines(m_mode, width(), height()));
    }
    QToolButton::paintEvent(event);
}

CTourNodeWidget::CTourNodeWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(150, 135);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_title = new QLabel(QStringLiteral("Project 1"), this);
    m_title->setFixedHeight(kTitleHeight);
    // The title has the card's width beside the close button, whatever its text.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_title, 0, 0, 1, 2);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(20, 20);
    m_close->setText(QStringLiteral("x"));
    grid->addWidget(m_close, 0, 2);
    m_preview = new CTourNodeWnd(this);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_preview, 1, 0, 1, 3);
    connect(m_preview, &QToolButton::clicked, this, &CTourNodeWidget::onEdit);
    connect(m_close, &QToolButton::clicked, this, &CTourNodeWidget::onClose);
}

void CTourNodeWidget::setProject(int tourIndex, const Kessa_ProjectInfo& project)
{
    m_index = tourIndex;
    m_title->setText(QStringLiteral("%1--%2 %3 %4")
                         .arg(LocalText::read(project.Name, int(sizeof project.Name)), tr("Stay"))
                         .arg(project.StayTime)
                         .arg(tr("S")));
    fitTitle();
    m_preview->setWindowMode(project.WindowMode);
}

void CTourNodeWidget::fitTitle()
{
    // Style sheet fonts and borders must be in force before the measuring below.
    m_title->ensurePolished();
    const QString text = m_title->text();
    const int frame = m_title->width() - m_title->contentsRect().width();
    // Taken from the card's width, since the label may not have been laid out yet.
    const int room = width() - m_close->width() - frame;
    // One line when it fits; else wrapped (a CJK name between any two
    // characters) in a font up to a quarter smaller while it needs more than
    // the most the preview gives up; the preview keeps the rest.
    const QFont base = font();
    // base is the card's font, not the label's, so shrinking does not build up over repeated
    // edits.
    auto needed = [&](const QFont& f) {
        return QFontMetrics(f).boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
    };
    const bool wide = QFontMetrics(base).horizontalAdvance(text) > room;
    const QFont shown = wide ? shrinkFontToFit(base, fontSize(base) * 0.75,
                                               [&](const QFont& f) {
                                                   return needed(f).height() + frame <= kMostTitleHeight;
                                               })
                             : base;
    m_title->setFont(shown);
    m_title->setWordWrap(wide);
    // The height has no upper bound here: if the chosen font still needs more than
    // kMostTitleHeight, the title takes it from the preview. A text of 34 with a frame of 2 gives
    // a title of 36 and leaves 99 of the card's 135 for the preview.
    m_title->setFixedHeight(wide ? qMax(kTitleHeight, needed(shown).height() + frame) : kTitleHeight);
}

void CTourNodeWidget::onEdit() { emit edit(m_index); }
void CTourNodeWidget::onClose() { emit remove(m_index); }

CTourConfigWidget::CTourConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CTourConfigWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(38, 18, 38, 18);
    m_group = new QGroupBox(tr("Config Tour List"), this);
    m_group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    layout->addWidget(m_group);
    m_grid = new QGridLayout(m_group);
    m_grid->setContentsMargins(10, 35, 10, 20);
    m_add = new QToolButton(m_group);
    m_add->setObjectName(QStringLiteral("AddTourNodeButton"));
    m_add->setToolTip(tr("Add"));
    m_add->setText(QStringLiteral("+"));
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_add->setFixedSize(150, 115);
    // Two empty expanding widgets far to the right and far below take up the spare room, which
    // keeps the cards together at the top left.
    auto* across = new QWidget(m_group);
    across->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_grid->addWidget(across, 1, 500);
    auto* down = new QWidget(m_group);
    down->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_grid->addWidget(down, 500, 0);
    m_grid->addWidget(m_add, 1, 499, Qt::AlignCenter);

    m_editor = new CTourProjectConfig(this);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::projectAdded, this, &CTourConfigWidget::onProjectAdded);
    connect(m_add, &QToolButton::clicked, this, &CTourConfigWidget::onAddProject);
    connect(logic, &CGlobalLogic::projectRemoved, this, &CTourConfigWidget::onProjectRemoved);
    connect(m_editor, &CTourProjectConfig::projectEdited, this, &CTourConfigWidget::onProjectEdited);
    // Comes after the connections, so that projects announced during the load get their cards.
    logic->loadTourProjects();
}

// A card spans two grid rows, so that the add button can stand in the lower row alone. Position 7
// goes to row 2, column 1.
void CTourConfigWidget::place(QWidget* card, int position)
{
    m_grid->removeWidget(card);
    m_grid->addWidget(card, 2 * (position / 6), position % 6, 2, 1);
}

// The button takes the place after the last card, in the lower of the two rows, beside the
// previews. With 6 cards it starts a new line at row 3, column 0.
void CTourConfigWidget::placeAddButton(int count)
{
    m_grid->removeWidget(m_add);
    m_grid->addWidget(m_add, 2 * (count / 6) + 1, count % 6, Qt::AlignCenter);
}

void CTourConfigWidget::onProjectAdded(Kessa_ProjectInfo project)
{
    // A second announcement of the same index keeps the card that is there.
    if (m_cards.contains(project.TourIndex))
        return;
    auto* card = new CTourNodeWidget(m_group);
    card->resize(150, 135);
    card->setProject(project.TourIndex, project);
    m_cards.insert(project.TourIndex, card);
    connect(card, &CTourNodeWidget::edit, this, &CTourConfigWidget::onEditProject);
    connect(card, &CTourNodeWidget::remove, this, &CTourConfigWidget::onRemoveProject);
    // Cards stand in the order of their tour index.
    int position = 0;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        place(it.value(), position++);
    placeAddButton(int(m_cards.size()));
    card->show();
}

void CTourConfigWidget::onProjectEdited(Kessa_ProjectInfo project)
{
    if (CTourNodeWidget* card = m_cards.value(project.TourIndex))
        card->setProject(project.TourIndex, project);
}

void CTourConfigWidget::onRemoveProject(int tourIndex)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (logic->isTouring() > 0) {
        FancyMessageBox::showMessage(tr("please stop tour first"));
        return;
    }
    logic->removeTourProject(tourIndex);
}

void CTourConfigWidget::onProjectRemoved(int tourIndex)
{
    // take() drops the card from the map first, so the new layout passes over it. deleteLater
    // matters because this may run inside the card's own click signal, and the card must outlive
    // that call.
    if (CTourNodeWidget* card = m_cards.take(tourIndex)) {
        m_grid->removeWidget(card);
        card->close();
        card->deleteLater();
    }
    int position = 0;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        place(it.value(), position++);
    placeAddButton(int(m_cards.size()));
}

void CTourConfigWidget::ensureEditor()
{
    if (m_editor)
        return;
    m_editor = new CTourProjectConfig(this);
    connect(m_editor, &CTourProjectConfig::projectEdited, this, &CTourConfigWidget::onProjectEdited);
}

void CTourConfigWidget::onEditProject(int tourIndex)
{
    ensureEditor();
    m_editor->loadProject(tourIndex);
    m_editor->show();
    m_editor->raise();
}

// Adding uses the editor too, with -1 in place of a tour index, the value a card also holds before
// setProject.
void CTourConfigWidget::onAddProject() { onEditProject(-1); }
