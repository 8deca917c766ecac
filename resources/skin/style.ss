/* Application style sheet of a skin. Colour names come from skin.xml and
   "@skinpath" is the skin folder; both are expanded before the sheet is set. */

QWidget {
    color: #StaticText;
    background-color: #MainBack;
    selection-background-color: #HighlightColor;
}
QToolTip {
    color: #ButtonText;
    background-color: #BoxDialogBack;
    border: 1px solid #Border;
}

QLineEdit, QSpinBox, QComboBox, QTextEdit, QPlainTextEdit {
    color: #StaticText;
    background-color: #InputBack;
    border: 1px solid #Border;
    border-radius: 3px;
    padding: 2px 4px;
}
QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border: 1px solid #HighlightColor; }
QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: #DisabledText; }

QPushButton, QToolButton#CommonToolButton, QPushButton#PushButtonMessage {
    color: #ButtonText;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    border: 1px solid #Border;
    border-radius: 4px;
    min-width: 64px;
    min-height: 24px;
    padding: 0px 10px;
}
QPushButton:hover, QToolButton#CommonToolButton:hover, QPushButton#PushButtonMessage:hover { background-color: #HoverBack; }
QPushButton:pressed, QToolButton#CommonToolButton:pressed, QPushButton#PushButtonMessage:pressed { background-color: #PressedBack; }
QPushButton:focus, QPushButton#PushButtonMessage:focus { border: 1px solid #HighlightColor; }
QPushButton:disabled, QToolButton#CommonToolButton:disabled { color: #DisabledText; }
/* The device manager's row of buttons has fixed widths: less padding keeps their texts whole. */
QPushButton#CommonToolButton { padding: 0px 2px; }
QCheckBox#CommonCheckButton { color: #StaticText; background: transparent; }

/* Main window and its tab bar */
QWidget#MainWindow { background-color: #MainBack; border: 1px solid #Border; }
QWidget#MainTop, QWidget#MainTabBar { background: transparent; }
QToolButton#MainTab, QToolButton#MainTapButton {
    color: #ButtonText;
    background: transparent;
    border: none;
    border-radius: 4px;
}
/* A tab is as wide as the tab-width setting: its name is set a point
   smaller so that a one-line name of 15 characters fits it. */
QToolButton#MainTapButton { font-size: 9pt; }
QToolButton#MainTab:hover, QToolButton#MainTapButton:hover { background-color: #HoverBack; }
QToolButton#MainTab:checked, QToolButton#MainTapButton:checked { background-color: #PressedBack; }
QToolButton#TabCloseButton { border: none; background: transparent; image: url(@skinpath/buttons/sys_cls.png); }
/* A tour card's split preview draws itself; the button face stays clear of it. */
QToolButton#TourNodeWnd, QToolButton#TourNodeWnd:hover, QToolButton#TourNodeWnd:pressed { border: none; background: transparent; }
QToolButton#BtnHidenTabs, QToolButton#BtnUpdate, QToolButton#BtnSkin { border: none; background: transparent; }
QToolButton#BtnHidenTabs:hover, QToolButton#BtnUpdate:hover, QToolButton#BtnSkin:hover { background-color: #HoverBack; }
QLabel#Licence { color: #DisabledText; background: transparent; }

/* Title bars of frameless windows */
QFrame#DlgTitleBar {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #BoxDialogTitleBackBegin, stop:1 #BoxDialogTitleBackEnd);
    border: none;
    border-bottom: 1px solid #DarkBorder;
}
QToolButton#SysMin, QToolButton#SysMax, QToolButton#SysClose { border: none; background: transparent; border-radius: 3px; }
QToolButton#SysMin:hover, QToolButton#SysMax:hover { background-color: #HoverBack; }
QToolButton#SysClose:hover { background-color: #RecordIOAlarm; }

/* Skinned dialogs */
QDialog#LoginDlg { background-color: #LoginBack; }
QDialog#WizardDlg, QWidget#CWizardDlg { background-color: #WizardBack; }

/* Message boxes */
QFrame#CMessageBox { background: transparent; border: 1px solid #HighlightColor; border-radius: 10px; }
QLabel#qt_msgbox_label { color: #StaticText; background: transparent; min-height: 40px; }
QLabel#msgboxex_icon_label { background: transparent; }
QDialogButtonBox#msgbox_buttonbox { background: transparent; }

/* Home page */
QWidget#HomeWidget { background-color: #MainBack; }
QGroupBox#ButtonPannel, QGroupBox#ButtonPanelGroup {
    color: #TitleTextColor;
    background: transparent;
    border: 1px solid #Border;
    border-radius: 6px;
    margin-top: 14px;
    font-weight: bold;
}
QGroupBox#ButtonPannel::title, QGroupBox#ButtonPanelGroup::title { subcontrol-origin: margin; left: 12px; padding: 0px 4px; }
QLabel#ButtonPannelTip { color: #DisabledText; background: transparent; }
QToolButton#NormalFunctionToolButton { border: none; background: transparent; }

/* Drawer box, tree headers, row operations */
QFrame#CDrawerBox { background-color: #MainBack; border: 1px solid #DarkBorder; }
QToolButton#DrawerBoxItem { color: #ButtonText; }
QToolButton#DeviceTreeTitleButton {
    color: #ButtonText;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    border: none;
    border-bottom: 1px solid #DarkBorder;
    text-align: left;
    padding-left: 8px;
}
QWidget#ItemOperationWidget { background: transparent; }
QWidget#ItemOperationWidget QToolButton { border: none; background: transparent; min-width: 20px; }
QWidget#ItemOperationWidget QToolButton:hover { background-color: #HoverBack; }

/* Loading overlay, waiting widget, desktop alarm tip, bottom strip */
QLabel#PageDisabledForwordPic { background: transparent; }
QWidget#CWaitingWidget { background-color: #BoxDialogBack; }
QWidget#DesktopInfoTipWidget { background-color: #BoxDialogBack; border: 1px solid #Border; }
QLabel#DesktopInfoLabel { color: #RecordIOAlarm; background: transparent; }
QLabel#DesktopInfoForwordMovie { background: transparent; }
QWidget#CBottomWidget { background-color: #MainTitleBackEnd; }
QProgressBar {
    color: #ButtonText;
    background-color: #InputBack;
    border: 1px solid #Border;
    border-radius: 3px;
    text-align: center;
}
QProgressBar::chunk { background-color: #HighlightColor; border-radius: 2px; }

/* Scroll bars of skinned tables */
QScrollBar#VerticalScrollBar:vertical { background: #InputBack; width: 10px; margin: 0px; border: none; }
QScrollBar#VerticalScrollBar::handle:vertical { background: #Border; min-height: 24px; border-radius: 4px; }
QScrollBar#HorizontalScrollBar:horizontal { background: #InputBack; height: 10px; margin: 0px; border: none; }
QScrollBar#HorizontalScrollBar::handle:horizontal { background: #Border; min-width: 24px; border-radius: 4px; }
QScrollBar#VerticalScrollBar::add-line, QScrollBar#VerticalScrollBar::sub-line,
QScrollBar#HorizontalScrollBar::add-line, QScrollBar#HorizontalScrollBar::sub-line { width: 0px; height: 0px; }

QTableView, QTreeView, QListView {
    color: #StaticText;
    background-color: #InputBack;
    alternate-background-color: #MainBack;
    border: 1px solid #Border;
    gridline-color: #DarkBorder;
}
QHeaderView::section {
    color: #ButtonText;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    border: none;
    border-right: 1px solid #DarkBorder;
    padding: 3px;
}

/* Check box and radio indicators, in forms and in table cells: the skin's
   own pictures, so that an unticked box shows on every background. */
QCheckBox::indicator, QAbstractItemView::indicator, QGroupBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; }
QCheckBox::indicator:unchecked, QAbstractItemView::indicator:unchecked, QGroupBox::indicator:unchecked { image: url(@skinpath/buttons/checkbox_off.png); }
QCheckBox::indicator:checked, QAbstractItemView::indicator:checked, QGroupBox::indicator:checked { image: url(@skinpath/buttons/checkbox_on.png); }
QCheckBox::indicator:indeterminate, QAbstractItemView::indicator:indeterminate { image: url(@skinpath/buttons/checkbox_part.png); }
QCheckBox::indicator:unchecked:hover, QGroupBox::indicator:unchecked:hover { image: url(@skinpath/buttons/checkbox_off_hover.png); }
QCheckBox::indicator:checked:hover, QGroupBox::indicator:checked:hover { image: url(@skinpath/buttons/checkbox_on_hover.png); }
QCheckBox::indicator:indeterminate:hover { image: url(@skinpath/buttons/checkbox_part_hover.png); }
QCheckBox::indicator:unchecked:disabled, QAbstractItemView::indicator:unchecked:disabled, QGroupBox::indicator:unchecked:disabled { image: url(@skinpath/buttons/checkbox_off_dis.png); }
QCheckBox::indicator:checked:disabled, QAbstractItemView::indicator:checked:disabled, QGroupBox::indicator:checked:disabled { image: url(@skinpath/buttons/checkbox_on_dis.png); }
QCheckBox::indicator:indeterminate:disabled, QAbstractItemView::indicator:indeterminate:disabled { image: url(@skinpath/buttons/checkbox_part_dis.png); }
QRadioButton::indicator:unchecked { image: url(@skinpath/buttons/radio_off.png); }
QRadioButton::indicator:checked { image: url(@skinpath/buttons/radio_on.png); }
QRadioButton::indicator:unchecked:hover { image: url(@skinpath/buttons/radio_off_hover.png); }
QRadioButton::indicator:checked:hover { image: url(@skinpath/buttons/radio_on_hover.png); }
QRadioButton::indicator:unchecked:disabled { image: url(@skinpath/buttons/radio_off_dis.png); }
QRadioButton::indicator:checked:disabled { image: url(@skinpath/buttons/radio_on_dis.png); }

/* The PTZ direction pad: every button of the pad shows the part of the pad
   picture that its mask leaves. */
QToolButton#PtzButtons { border: none; background: transparent; border-image: url(@skinpath/buttons/ptz_pad.png); }
QToolButton#PtzButtons:hover { border-image: url(@skinpath/buttons/ptz_pad_hover.png); }
QToolButton#PtzButtons:pressed { border-image: url(@skinpath/buttons/ptz_pad_press.png); }
QToolButton#PtzButtons:disabled { border-image: url(@skinpath/buttons/ptz_pad_dis.png); }

/* The logo strips of the login dialog and the main tab bar draw their
   picture; the sheet's plain background would fill the logo's shape. */
QFrame#LoginLogo { background: transparent; border: none; border-image: url(@skinpath/logos/logo_top_login.png); }
QFrame#MainLogo { background: transparent; border: none; border-image: url(@skinpath/logos/logo_top_main.png); }
