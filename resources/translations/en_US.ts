<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en_US">
<context>
    <name>CDialogTitle</name>
    <message>
        <source>Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLoadingWidget</name>
    <message>
        <source>Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMainIni</name>
    <message>
        <source>CloudID</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSysBaseConfig</name>
    <message>
        <source>SimpChinese</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>TradChinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Portugues(Br)</source>
        <translation>Portuguese (Brazil)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>de_DE</source>
        <translation>German</translation>
    </message>
    <message>
        <source>en_US</source>
        <translation>English (US)</translation>
    </message>
</context>
<context>
    <name>CTitleBar</name>
    <message>
        <source>Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDialogButtonBox</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTourProjectConfig</name>
    <message>
        <source>stay time max more than</source>
        <translation>The stay time must be at least</translation>
    </message>
</context>
<context>
    <name>CWizardDlg</name>
    <message>
        <source>This operation may modify the device&apos;s IP address,whether to continue?</source>
        <translation>This operation may change the devices&apos; IP addresses. Do you want to continue?</translation>
    </message>
</context>
</TS>
