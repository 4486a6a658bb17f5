<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Engine</name>
    <message>
        <source>★ 入力ファイルが「#Pakrun」で始まっていません！！</source>
        <translation>★ The input file does not begin with &quot;#Pakrun&quot;!!</translation>
    </message>
    <message>
        <source>★ $Setting：指定ミスがあります。</source>
        <translation>★ $Setting: the settings are wrong.</translation>
    </message>
    <message>
        <source>★ 書式エラー発生！</source>
        <translation>★ Format error!</translation>
    </message>
    <message>
        <source>★ 「&gt;START」コマンドが抜けています！</source>
        <translation>★ The &quot;&gt;START&quot; command is missing!</translation>
    </message>
    <message>
        <source>★ 認識不能なパラメータです！</source>
        <translation>★ Unrecognised parameter!</translation>
    </message>
    <message>
        <source>★ 「&gt;START」コマンドが見当たりません！</source>
        <translation>★ No &quot;&gt;START&quot; command found!</translation>
    </message>
    <message>
        <source>★ パケット番号に空き、または
重複があります！</source>
        <translation>★ The packet numbers have a gap
or a duplicate!</translation>
    </message>
    <message>
        <source>★ 文字列形式のデータ指定で書式エラーを検出しました！</source>
        <translation>★ Format error in data given as a string!</translation>
    </message>
    <message>
        <source>★ パケット定義用メモリの取得に失敗しました！</source>
        <translation>★ Could not get memory for the packet definitions!</translation>
    </message>
    <message>
        <source>★ パケットデータの読み取りに失敗しました！</source>
        <translation>★ Could not read the packet data!</translation>
    </message>
    <message>
        <source>★ BCC指定にミスがあります！</source>
        <translation>★ The BCC is given wrongly!</translation>
    </message>
    <message>
        <source>★ チェックサム指定にミスがあります！</source>
        <translation>★ The checksum is given wrongly!</translation>
    </message>
    <message>
        <source>★ データは 0～255(FFh) にして下さい！</source>
        <translation>★ Data must be 0 to 255 (FFh)!</translation>
    </message>
    <message>
        <source>★ パケット定義に書式エラーがあります！</source>
        <translation>★ Format error in a packet definition!</translation>
    </message>
    <message>
        <source>★ &gt;WAIT：指定ミスがあります。</source>
        <translation>★ &gt;WAIT: given wrongly.</translation>
    </message>
    <message>
        <source>★ $Timeout：指定ミスがあります。</source>
        <translation>★ $Timeout: given wrongly.</translation>
    </message>
    <message>
        <source>★ パケット番号が不適当です！</source>
        <translation>★ Unsuitable packet number!</translation>
    </message>
    <message>
        <source>★ 受信待ちコマンドの指定が不適当です！</source>
        <translation>★ The receive command is given unsuitably!</translation>
    </message>
    <message>
        <source>★ 受信バッファの獲得に失敗しました！</source>
        <translation>★ Could not get a receive buffer!</translation>
    </message>
    <message>
        <source>★ 受信タイムアウト（%1 ms）</source>
        <translation>★ Receive timed out (%1 ms)</translation>
    </message>
    <message>
        <source>%1: an extension of the script language, refused by --strict</source>
        <translation>%1: an extension of the script language, refused by --strict</translation>
    </message>
    <message>
        <source>項目が %1 個あります。「ボーレート,パリティ,データビット,ストップビット」の 4 項目を「,」で区切って指定して下さい（例: 9600,n,8,1）。</source>
        <translation>There are %1 items. Give the 4 items &quot;baud rate,parity,data bits,stop bits&quot; separated by &quot;,&quot; (for example 9600,n,8,1).</translation>
    </message>
    <message>
        <source>ボーレートがありません。1 以上の整数で指定して下さい。</source>
        <translation>The baud rate is missing. Give a whole number of 1 or more.</translation>
    </message>
    <message>
        <source>ボーレート %1 は使えません。1 以上の整数で指定して下さい。</source>
        <translation>The baud rate %1 cannot be used. Give a whole number of 1 or more.</translation>
    </message>
    <message>
        <source>パリティがありません。n, e, o, m, s のいずれかで指定して下さい。</source>
        <translation>The parity is missing. Give one of n, e, o, m, s.</translation>
    </message>
    <message>
        <source>パリティ %1 は使えません。n, e, o, m, s のいずれかで指定して下さい。</source>
        <translation>The parity %1 cannot be used. Give one of n, e, o, m, s.</translation>
    </message>
    <message>
        <source>データビットがありません。5, 6, 7, 8 のいずれかで指定して下さい。</source>
        <translation>The data bits are missing. Give one of 5, 6, 7, 8.</translation>
    </message>
    <message>
        <source>データビット %1 は使えません。5, 6, 7, 8 のいずれかで指定して下さい。</source>
        <translation>The data bits %1 cannot be used. Give one of 5, 6, 7, 8.</translation>
    </message>
    <message>
        <source>ストップビットがありません。1, 1.5, 2 のいずれかで指定して下さい。</source>
        <translation>The stop bits are missing. Give one of 1, 1.5, 2.</translation>
    </message>
    <message>
        <source>ストップビット %1 は使えません。1, 1.5, 2 のいずれかで指定して下さい。</source>
        <translation>The stop bits %1 cannot be used. Give one of 1, 1.5, 2.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>pakrun::CPortDlg</name>
    <message>
        <source>開くとき DTR を上げる</source>
        <translation>Raise DTR on opening</translation>
    </message>
    <message>
        <source>開くとき RTS を上げる</source>
        <translation>Raise RTS on opening</translation>
    </message>
    <message>
        <source>(この URL は使えません: %1)</source>
        <translation>(this URL cannot be used: %1)</translation>
    </message>
    <message>
        <source>(RFC 2217 サーバ %1 のシリアル回線)</source>
        <translation>(serial line of the RFC 2217 server %1)</translation>
    </message>
    <message>
        <source>(TCP %1 のデバイス。設定は送りません)</source>
        <translation>(device at TCP %1; no settings are sent)</translation>
    </message>
    <message>
        <source>(保存したログ %1 の再生)</source>
        <translation>(replay of the saved log %1)</translation>
    </message>
    <message>
        <source>(ループバック)</source>
        <translation>(loopback)</translation>
    </message>
</context>
</TS>
