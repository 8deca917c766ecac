<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>CMainIni</name>
    <message>
        <location filename="../../gui/frame/CMainIni.cpp" line="124"/>
        <source>CloudID</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
