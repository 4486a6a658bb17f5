<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CCliText</name>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>隣に一時ファイルを作る名前が見つかりません</source>
        <translation>no free name for a temporary file beside it</translation>
    </message>
    <message>
        <source>原因は分かりません</source>
        <translation>unknown cause</translation>
    </message>
    <message>
        <source>%1 &apos;%2&apos; に書けません: %3</source>
        <translation>cannot write %1 &apos;%2&apos;: %3</translation>
    </message>
    <message>
        <source>--port には 1～%1 の数を指定して下さい（&apos;%2&apos; は使えません）</source>
        <translation>--port wants a number from 1 to %1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--device にはデバイス名を指定して下さい</source>
        <translation>--device wants a device name</translation>
    </message>
    <message>
        <source>--timeout には %1 以下の正の秒数を指定して下さい（&apos;%2&apos; は使えません）</source>
        <translation>--timeout wants a positive number of seconds up to %1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--receive-timeout には 0～4294967295 のミリ秒を指定して下さい（&apos;%1&apos; は使えません）</source>
        <translation>--receive-timeout wants milliseconds from 0 to 4294967295, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 にはファイル名を指定して下さい</source>
        <translation>%1 wants a file name</translation>
    </message>
    <message>
        <source>%1 にはフォルダを指定して下さい</source>
        <translation>%1 wants a folder</translation>
    </message>
    <message>
        <source>--report には .xml（JUnit）か .json で終わるファイル名を指定して下さい（&apos;%1&apos; は使えません）</source>
        <translation>--report wants a file ending in .xml (JUnit) or .json, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>オプション &apos;%1&apos; はありません</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 が 2 回以上指定されています</source>
        <translation>%1 is given more than once</translation>
    </message>
    <message>
        <source>%1 は値を取りません</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>%1 には値が必要です</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--port と --device は同時に指定できません</source>
        <translation>--port and --device exclude each other</translation>
    </message>
    <message>
        <source>--list-ports にはスクリプトも他のオプションも指定できません</source>
        <translation>--list-ports takes no script and no other option</translation>
    </message>
    <message>
        <source>--strict は --check と共にだけ使えます</source>
        <translation>--strict applies to --check only</translation>
    </message>
    <message>
        <source>スクリプトファイルが指定されていません</source>
        <translation>no script file given</translation>
    </message>
    <message>
        <source>--log はスクリプト 1 つだけに使えます。複数のときは --log-dir を使って下さい</source>
        <translation>--log takes one script; use --log-dir for several</translation>
    </message>
    <message>
        <source>--log と --log-dir は同時に指定できません</source>
        <translation>--log and --log-dir exclude each other</translation>
    </message>
    <message>
        <source>--log-dir: 2 つのスクリプトが同じ &apos;%1&apos; に書くことになります</source>
        <translation>--log-dir: two scripts would write &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 &apos;%2&apos; はスクリプト &apos;%3&apos; と同じファイルです。書くとスクリプトを上書きしてしまいます</source>
        <translation>%1 &apos;%2&apos; is the script &apos;%3&apos;; writing it would overwrite the script</translation>
    </message>
    <message>
        <source>--report &apos;%1&apos; はこの呼び出しのログファイルでもあります</source>
        <translation>--report &apos;%1&apos; is also a log file of the call</translation>
    </message>
    <message>
        <source>標準出力に書けません: %1。表示はそこで止めました</source>
        <translation>cannot write to stdout: %1; printing stopped there</translation>
    </message>
    <message>
        <source>割り込みで止められました (SIGINT)</source>
        <translation>interrupted (SIGINT)</translation>
    </message>
    <message>
        <source>終了を求められました (SIGTERM)</source>
        <translation>terminated (SIGTERM)</translation>
    </message>
    <message>
        <source>端末が切断されました (SIGHUP)</source>
        <translation>hung up (SIGHUP)</translation>
    </message>
    <message>
        <source>シグナル %1</source>
        <translation>signal %1</translation>
    </message>
    <message>
        <source>使い方は &apos;pakrun-cli --help&apos; で表示できます。
</source>
        <translation>Try &apos;pakrun-cli --help&apos;.
</translation>
    </message>
    <message>
        <source>%1 秒でタイムアウトしました</source>
        <translation>timed out after %1 s</translation>
    </message>
    <message>
        <source>ログ</source>
        <translation>log</translation>
    </message>
    <message>
        <source>通信ポートを開けません: %1</source>
        <translation>cannot open %1</translation>
    </message>
    <message>
        <source>実行中に通信ポートが使えなくなりました: %1</source>
        <translation>port failed during the run: %1</translation>
    </message>
    <message>
        <source>実行をキャンセルしました: %1</source>
        <translation>run cancelled: %1</translation>
    </message>
    <message>
        <source>報告</source>
        <translation>report</translation>
    </message>
    <message>
        <source>ファイルでもパイプでもありません</source>
        <translation>it is neither a file nor a pipe</translation>
    </message>
    <message>
        <source>%1 を超えています</source>
        <translation>it holds more than %1</translation>
    </message>
    <message>
        <source>大きさが %1 あります</source>
        <translation>it is %1</translation>
    </message>
    <message>
        <source>%1。スクリプトは 256 MiB までです</source>
        <translation>%1; a script may be at most 256 MiB</translation>
    </message>
    <message>
        <source>&apos;%1&apos; を読めません: %2</source>
        <translation>cannot read &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>キャプチャ</source>
        <translation>capture</translation>
    </message>
    <message>
        <source>%1 はスクリプトの実行にだけ使えます</source>
        <translation>%1 is for running scripts only</translation>
    </message>
    <message>
        <source>--receive-limit には 1～%1 の MiB 数を指定して下さい（&apos;%2&apos; は使えません）</source>
        <translation>--receive-limit takes a whole number of MiB from 1 to %1 (&apos;%2&apos; is not one)</translation>
    </message>
    <message>
        <source>--check はポートを開きません。--port, --device, --no-dtr, --no-rts, --timeout, --receive-timeout, --receive-limit, --log, --log-dir, --report は使えません</source>
        <translation>--check opens no port: --port, --device, --no-dtr, --no-rts, --timeout, --receive-timeout, --receive-limit, --log, --log-dir and --report do not apply</translation>
    </message>
    <message>
        <source>メモリが足りなくなりました</source>
        <translation>memory ran out</translation>
    </message>
    <message>
        <source>%1 行目で実行を止めました: %2。ここまでのログは残します</source>
        <translation>the run stopped on line %1: %2; the log so far is kept</translation>
    </message>
    <message>
        <source>共有フォルダにある他のユーザのシンボリックリンクです。たどりません</source>
        <translation>it is another user&apos;s symbolic link in a shared folder; it is not followed</translation>
    </message>
    <message>
        <source>--repeat には 0 以上の回数を指定して下さい（0 はキャンセルまで。&apos;%1&apos; は使えません）</source>
        <translation>--repeat wants a count of 0 or more (0: until cancelled), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--log は 1 回の実行にだけ使えます。--repeat では --log-dir を使って下さい</source>
        <translation>--log takes one run only; with --repeat use --log-dir</translation>
    </message>
    <message>
        <source>%1 回実行しました: 完了 %2、未完了 %3</source>
        <translation>%1 runs: %2 finished, %3 did not finish</translation>
    </message>
    <message>
        <source>。最も遅いステップ: %1:%2 %3 %4 ms（%5 回目）</source>
        <translation>; slowest step: %1:%2 %3 %4 ms (pass %5)</translation>
    </message>
    <message>
        <source>--wait-device には %1 以下の正の秒数を指定して下さい（&apos;%2&apos; は使えません）</source>
        <translation>--wait-device takes a positive number of seconds up to %1 (&apos;%2&apos; is not one)</translation>
    </message>
    <message>
        <source>使い方:
  pakrun-cli [--port N | --device DEV] [--no-dtr] [--no-rts] [--timeout SECONDS]
             [--receive-timeout MS] [--receive-limit MIB]
             [--log FILE | --log-dir DIR] [--report FILE]
             [--capture FILE] [--repeat N] [--wait-device SECONDS]
             [--fail-fast] SCRIPT...
  pakrun-cli --check [--strict] [--fail-fast] SCRIPT...
  pakrun-cli --list-ports
  pakrun-cli --help
  pakrun-cli --version

Pakrun のスクリプトを、ウィンドウを開かずにシリアル回線に対して実行します。
スクリプトは 1 つずつ順に、それぞれ 1 回の実行として行い、各実行の結果ログを
書かれるそばから標準出力に (UTF-8 で) 表示します。

  --check             ポートを開かずに、各スクリプトを実行と同じように検査する
                      (ヘッダ、パケット、&gt;END までの本体の各行)。設定と
                      コンパイルしたパケットを表示する
  --strict            --check と共に: スクリプト言語の拡張を拒否する
                      ($Timeout, SUM, CRC8, CRC16, CCITT, CRC32)
  --port N            シリアルポート番号 1～16。ポートの割り当てを通して開く
                      (既定 1)
  --device DEV        代わりに開くデバイス: パス (/dev/ttyUSB0)、COMn、または
                      URL (下の「デバイス」を参照)
  --no-dtr            ポートを開くとき DTR を上げない (DTR が上がるとリセット
                      するボード向け)。指定しなければ上げる
  --no-rts            ポートを開くとき RTS を上げない。指定しなければ上げる
  --timeout SECONDS   この時間が過ぎたら、キャンセルボタンと同じように各実行を
                      キャンセルする。実行の開始から数え、読み込みとポートを
                      開く時間も含む
  --receive-timeout MS
                      スクリプトが $Timeout 行で自分の値を決めるまでの、
                      &gt;RECEIVE n と &gt;RECEIVE[n] のタイムアウト (既定 0: なし)
  --receive-limit MIB 1 回の受信 (と &gt;WAIT) が持つバイトの上限 (既定 256 MiB)。
                      これに達すると、ここまでのログを残して実行を止める
  --log FILE          ログを FILE にも CP932 で保存する (GUI の保存と同じ)
                      (スクリプト 1 つのみ)
  --log-dir DIR       各スクリプトのログを DIR/NAME.log に CP932 で保存する
  --report FILE       呼び出しの終わりに、実行した全スクリプトの報告を書く:
                      FILE.xml なら JUnit XML、FILE.json なら各ステップ付きの JSON
  --capture FILE      送受信したバイトをすべて、時刻と向きを付けて pcapng
                      (Wireshark、tshark で開ける) で FILE に書く
  --repeat N          スクリプトを N 回繰り返す (0: キャンセルまで)。各回は報告の
                      テストケース 1 つ、--log-dir の DIR/NAME-0001.log のような
                      番号付きのログ 1 つになる。終わりに集計を標準エラーに表示する
  --wait-device SECONDS
                      ポートを開く前に、デバイスのパスまたは usb: の ID が現れるのを
                      最長 SECONDS 秒待つ (リセットで USB を付け直すボード向け)
  --fail-fast         完了しなかった最初のスクリプトで止める
  --list-ports        見つかったシリアルポートを表示する (パス、説明、usb: の ID、
                      製造元)
  --version           プログラムのバージョンを表示する

デバイス (--device と、デスクトッププログラムのポートの割り当て):
  /dev/ttyUSB0, COM3         シリアルデバイス
  loop://                    送ったバイトをすべて返すループバック
  rfc2217://HOST:PORT        ser2net (telnet(rfc2217) accepter) などの RFC 2217
                             サーバの先にあるシリアル回線。設定、DTR、RTS は
                             リモートの回線に設定する
  socket://HOST:PORT         デバイスサーバへの生の TCP。設定は検査するが
                             送らない
  replay://FILE              保存したログの再生: 各送信はログの次の送信と
                             同じでなければならず、その後にログが受信した
                             バイトが届く。違う送信は実行を失敗させる
  usb:VID:PID[:SERIAL]       USB の ID (16 進) とシリアル番号で探すシリアル
                             デバイス (--list-ports の表示のとおり)。開くときに
                             パスを探し、ない、または複数あるときは失敗する
  pty://[LINK]               新しい疑似端末を開き、スクリプトがデバイスを演じる。
                             相手側のパスを標準エラーに &quot;pty: /dev/pts/7&quot; と
                             表示し、LINK があればその名前のシンボリックリンクを
                             実行の間だけ作る (既にあるファイルは置き換えない)
  listen://[HOST]:PORT       TCP の接続を 1 つ待ち受け (HOST の既定は 127.0.0.1)、
                             socket:// と同じように実行する。待つ間は
                             &quot;listen: 127.0.0.1:PORT&quot; と表示し、--timeout と
                             キャンセルで止まる。--repeat で次々の相手に応える
  ネットワークデバイスが拒否した、見つからない、または 5 秒以内に応答しない
  ときは、ポートを開けずに失敗する。実行中に接続が切れたときは、回線が切れた
  ときと同じく実行が失敗する。

Ctrl+C、SIGTERM、SIGHUP はキャンセルボタンと同じように実行をキャンセルし、
呼び出しを終える。キャンセルした実行のログは表示・保存され、報告も書かれる。

終了ステータス (完了しなかった最初のスクリプトのもの): 0 すべて完了 (&gt;END
または行の終わり) またはすべての検査に合格; 1 スクリプトエラー (標準エラーに
FILE:LINE: MESSAGE); 2 スクリプトファイル、ポート、ログファイル、報告または
標準出力の失敗、受信の上限またはメモリ不足 (ログは表示・保存); 3 キャンセル
(Ctrl+C、SIGTERM、SIGHUP または --timeout);
4 受信タイムアウト (標準エラーに FILE:LINE: MESSAGE、ログは表示・保存);
64 コマンドラインの誤り。
</source>
        <translation>Usage:
  pakrun-cli [--port N | --device DEV] [--no-dtr] [--no-rts] [--timeout SECONDS]
             [--receive-timeout MS] [--receive-limit MIB]
             [--log FILE | --log-dir DIR] [--report FILE]
             [--capture FILE] [--repeat N] [--wait-device SECONDS]
             [--fail-fast] SCRIPT...
  pakrun-cli --check [--strict] [--fail-fast] SCRIPT...
  pakrun-cli --list-ports
  pakrun-cli --help
  pakrun-cli --version

Runs Pakrun scripts against a serial line without a window, one after the other,
each as its own run, and prints each result log (UTF-8) to stdout as it grows.

  --check             check each script as a run would (header, packets, every
                      body line up to &gt;END) without opening a port; prints the
                      settings and the compiled packets
  --strict            with --check: refuse the extensions of the language
                      ($Timeout, SUM, CRC8, CRC16, CCITT, CRC32)
  --port N            serial port number 1..16, opened through the port map
                      (default 1)
  --device DEV        device to open instead: a path (/dev/ttyUSB0), COMn, or a
                      URL (see Devices below)
  --no-dtr            keep DTR low when the port opens (for boards that reset
                      when DTR rises); it is raised otherwise
  --no-rts            keep RTS low when the port opens; it is raised otherwise
  --timeout SECONDS   cancel each run after this time, as the Cancel button does;
                      counted from its start, reading and opening included
  --receive-timeout MS
                      time-out of every &gt;RECEIVE n and &gt;RECEIVE[n] until the
                      script sets its own with a $Timeout line (default 0: none)
  --receive-limit MIB the most bytes one receive (or &gt;WAIT) keeps (default
                      256 MiB); reaching it stops the run with its log kept
  --log FILE          also save the log to FILE in CP932, as the GUI saves it
                      (one script only)
  --log-dir DIR       save each script&apos;s log as DIR/NAME.log in CP932
  --report FILE       write a report of every script run when the call ends:
                      JUnit XML for FILE.xml, JSON with each step for FILE.json
  --capture FILE      write every byte sent and received, with its time and
                      direction, to FILE as pcapng (Wireshark, tshark)
  --repeat N          run the scripts N times (0: until cancelled), each pass a
                      test case of the report and a numbered log under --log-dir
                      (DIR/NAME-0001.log); a summary goes to stderr at the end
  --wait-device SECONDS
                      wait up to SECONDS for the device path or usb: identity
                      to appear before the port opens (boards that re-enumerate
                      after a reset)
  --fail-fast         stop after the first script that did not finish
  --list-ports        list the serial ports found (path, description, usb:
                      identity, manufacturer)
  --version           print the program&apos;s version

Devices (--device, and the port map of the desktop program):
  /dev/ttyUSB0, COM3         a serial device
  loop://                    a loopback that returns every byte sent
  rfc2217://HOST:PORT        a serial line behind an RFC 2217 server such as
                             ser2net (telnet(rfc2217) accepter); the settings,
                             DTR and RTS are set on the remote line
  socket://HOST:PORT         raw TCP to a device server; the settings are
                             checked but not applied
  replay://FILE              a saved log played back: each send must equal the
                             log&apos;s next send, then the bytes the log received
                             after it arrive; a differing send fails the run
  usb:VID:PID[:SERIAL]       a serial device found by its USB ids (hex) and
                             serial number, as --list-ports prints them; the
                             path is looked up at open, and none or several
                             matching fail the open
  pty://[LINK]               a new pseudo-terminal on which the script plays the
                             device; the other end&apos;s path goes to stderr as
                             &quot;pty: /dev/pts/7&quot;, and with LINK a symbolic link of
                             that name points at it during the run (an existing
                             file is never replaced)
  listen://[HOST]:PORT       waits for one TCP client (HOST defaults to
                             127.0.0.1) and runs as on socket://; the wait is
                             told as &quot;listen: 127.0.0.1:PORT&quot; and ends with
                             --timeout or a cancel; --repeat serves client after
                             client
  A network device that refuses, is unknown or does not answer within 5 seconds
  fails the open; a connection lost during a run fails it like a hang-up.

Ctrl+C, SIGTERM and SIGHUP cancel the run like the Cancel button and end the call;
the log of a cancelled run is printed and saved, and the report is written.

Exit status, of the first script that did not finish: 0 all finished (&gt;END or
lines used up) or all checks passed; 1 script error (FILE:LINE: MESSAGE on
stderr); 2 script file, port, log file, report or stdout failed, or a receive
reached its limit or memory ran out (the log printed and saved); 3 cancelled
(Ctrl+C, SIGTERM, SIGHUP or --timeout); 4 a receive timed out (FILE:LINE: MESSAGE
on stderr, the log printed and saved); 64 bad command line.
</translation>
    </message>
    <message>
        <source>  バイト %1: %2（受信したバイトで照合）</source>
        <translation>  byte(s) %1: %2, checked over the received bytes</translation>
    </message>
    <message>
        <source>  バイト %1: ??（任意の値）</source>
        <translation>  byte(s) %1: ?? (any value)</translation>
    </message>
</context>
<context>
    <name>CCommText</name>
    <message>
        <source>デバイスがありません</source>
        <translation>the device does not exist</translation>
    </message>
    <message>
        <source>デバイスを使う権限がありません</source>
        <translation>no permission to use the device</translation>
    </message>
    <message>
        <source>デバイスは他のプログラムが使用中です</source>
        <translation>the device is in use by another program</translation>
    </message>
    <message>
        <source>デバイスが応答しません（接続されていないか、取り外されています）</source>
        <translation>the device does not respond (it is not connected or was removed)</translation>
    </message>
    <message>
        <source>デバイスとの入出力でエラーが起きました</source>
        <translation>an input/output error occurred on the device</translation>
    </message>
    <message>
        <source>シリアルデバイスではありません</source>
        <translation>it is not a serial device</translation>
    </message>
    <message>
        <source>デバイスがこの操作または設定を受け付けません</source>
        <translation>the device does not accept this operation or setting</translation>
    </message>
    <message>
        <source>時間内に応答がありませんでした</source>
        <translation>no answer in time</translation>
    </message>
    <message>
        <source>接続を拒否されました</source>
        <translation>the connection was refused</translation>
    </message>
    <message>
        <source>相手のホストに届きません</source>
        <translation>the host cannot be reached</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>デバイスは他のプログラムか他のポートが使用中です</source>
        <translation>the device is in use by another program or another port</translation>
    </message>
    <message>
        <source>デバイスを開く権限がありません</source>
        <translation>no permission to open the device</translation>
    </message>
    <message>
        <source>%1。デバイスを持つグループ &quot;%2&quot; にユーザーを加え（sudo usermod -aG %2 $USER）、ログインし直して下さい</source>
        <translation>%1: add your user to the group &quot;%2&quot; that owns it (sudo usermod -aG %2 $USER) and log in again</translation>
    </message>
    <message>
        <source>%1。所有者だけが使えるデバイスです。&quot;dialout&quot; などのグループに渡し（udev ルールなど）、ユーザーをそのグループに加えて下さい</source>
        <translation>%1: only its owner may use it; give it to a group such as &quot;dialout&quot; (for example with a udev rule) and add your user to that group</translation>
    </message>
    <message>
        <source>書き込みに失敗しました（%1）</source>
        <translation>writing failed (%1)</translation>
    </message>
    <message>
        <source>このシステムではストップビットを 1.5 にできません（1 か 2 のみ）</source>
        <translation>1.5 stop bits cannot be set on this system (only 1 or 2)</translation>
    </message>
    <message>
        <source>デバイスがボーレート %1 を受け付けません</source>
        <translation>the device refused baud rate %1</translation>
    </message>
    <message>
        <source>デバイスがパリティの設定を受け付けません</source>
        <translation>the device refused the parity setting</translation>
    </message>
    <message>
        <source>デバイスがデータビット %1 を受け付けません</source>
        <translation>the device refused %1 data bits</translation>
    </message>
    <message>
        <source>デバイスがストップビットの設定を受け付けません</source>
        <translation>the device refused the stop bits setting</translation>
    </message>
    <message>
        <source>デバイスがフロー制御の解除を受け付けません</source>
        <translation>the device refused to turn flow control off</translation>
    </message>
    <message>
        <source>デバイスを開けません（%1）</source>
        <translation>the device cannot be opened (%1)</translation>
    </message>
    <message>
        <source>回線が切れました。デバイスが切断されたか、取り外されました</source>
        <translation>the line was lost: the device hung up or was removed</translation>
    </message>
    <message>
        <source>回線が切れました。書き込みに失敗しました（%1）</source>
        <translation>the line was lost: writing failed (%1)</translation>
    </message>
    <message>
        <source>ポートが開いていません</source>
        <translation>the port is not open</translation>
    </message>
    <message>
        <source>スキームの後に [アドレス]:ポート を書いて下さい</source>
        <translation>expected [ADDRESS]:PORT after the scheme</translation>
    </message>
    <message>
        <source>ポートがありません。スキームの後に ホスト:ポート を書いて下さい</source>
        <translation>expected HOST:PORT after the scheme, the port is missing</translation>
    </message>
    <message>
        <source>IPv6 アドレスは [アドレス]:ポート のように角括弧で囲んで下さい</source>
        <translation>an IPv6 address is written in brackets: [ADDRESS]:PORT</translation>
    </message>
    <message>
        <source>:ポート の前にホストがありません</source>
        <translation>the host is missing before :PORT</translation>
    </message>
    <message>
        <source>TCP ポート &quot;%1&quot; は使えません。1～65535 の数で指定して下さい</source>
        <translation>bad TCP port &quot;%1&quot;: expected a number from 1 to 65535</translation>
    </message>
    <message>
        <source>loop:// の後には何も書けません</source>
        <translation>loop:// takes nothing after the scheme</translation>
    </message>
    <message>
        <source>replay:// には保存したログのファイルが要ります（例: replay://run.log）</source>
        <translation>replay:// needs the file of a saved log, as in replay://run.log</translation>
    </message>
    <message>
        <source>（なし）</source>
        <translation>(nothing)</translation>
    </message>
    <message>
        <source>ログ %1 を読めません（%2）</source>
        <translation>cannot read the log %1 (%2)</translation>
    </message>
    <message>
        <source>%1 は再生できる Pakrun のログではありません: %2</source>
        <translation>%1 is not a Pakrun log that can be replayed: %2</translation>
    </message>
    <message>
        <source>スクリプトの設定 %1 がログの設定 %2 と違います</source>
        <translation>the script&apos;s settings %1 differ from the log&apos;s %2</translation>
    </message>
    <message>
        <source>再生の %1 番目の送信: スクリプトは %2 を送りましたが、ログにはこれ以上の送信がありません</source>
        <translation>replay step %1: the script sent %2, but the log has no more sends</translation>
    </message>
    <message>
        <source>再生の %1 番目の送信: スクリプトは %2 を送りましたが、ログでは %3 を送っています（%4 行目の &gt;SEND[%5]）</source>
        <translation>replay step %1: the script sent %2, but the log sent %3 (&gt;SEND[%5] on line %4)</translation>
    </message>
    <message>
        <source>奇数パリティ</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>偶数パリティ</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>マークパリティ</source>
        <translation>mark parity</translation>
    </message>
    <message>
        <source>スペースパリティ</source>
        <translation>space parity</translation>
    </message>
    <message>
        <source>パリティなし</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>値なし</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>%1 バイト</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 から 5 秒以内に Telnet の応答がありません。RFC 2217 に対応していません（生の TCP ポートには socket:// を使って下さい）</source>
        <translation>no Telnet answer from %1 within 5 seconds: it does not speak RFC 2217 (for a raw TCP port use socket://)</translation>
    </message>
    <message>
        <source>%1 が COM-PORT-OPTION を拒否しました。RFC 2217 に対応していません（生の TCP ポートには socket:// を使って下さい）</source>
        <translation>%1 refused COM-PORT-OPTION: it does not speak RFC 2217 (for a raw TCP port use socket://)</translation>
    </message>
    <message>
        <source>%1 がバイナリ転送を拒否しました。すべてのバイトを通すことができません</source>
        <translation>%1 refused binary transmission, so not every byte could pass</translation>
    </message>
    <message>
        <source>（サーバの応答: %1）</source>
        <translation>: the server said %1</translation>
    </message>
    <message>
        <source>ボーレート %1</source>
        <translation>baud rate %1</translation>
    </message>
    <message>
        <source>データビット %1</source>
        <translation>%1 data bits</translation>
    </message>
    <message>
        <source>ストップビット %1</source>
        <translation>%1 stop bits</translation>
    </message>
    <message>
        <source>%1 が %2 を設定しませんでした（5 秒以内に応答がありません）</source>
        <translation>%1 did not take %2 (no answer within 5 seconds)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 が %2 を拒否しました（応答は %3）</source>
        <translation>%1 refused %2 (it answered %3)</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>ホスト名を解決できません</source>
        <translation>the host name cannot be resolved</translation>
    </message>
    <message>
        <source>%1 から %2以内に応答がありません（接続中）</source>
        <translation>no answer from %1 within %2 (connecting)</translation>
    </message>
    <message>
        <source>回線が切れました。%1 が %2の間データを受け取りませんでした</source>
        <translation>the line was lost: %1 took no data for %2</translation>
    </message>
    <message>
        <source>回線が切れました。%1 が接続を閉じました</source>
        <translation>the line was lost: %1 closed the connection</translation>
    </message>
    <message>
        <source>回線が切れました。%1</source>
        <translation>the line was lost: %1</translation>
    </message>
    <message>
        <source>%1。%2 で待ち受けているサーバがありません</source>
        <translation>%1: no server listens on %2</translation>
    </message>
    <message>
        <source>ホスト名 &quot;%1&quot; を解決できません</source>
        <translation>unknown host &quot;%1&quot;: its name cannot be resolved</translation>
    </message>
    <message>
        <source>%1 から %2以内に応答がありません</source>
        <translation>no answer from %1 within %2</translation>
    </message>
    <message>
        <source>%1 に接続できません（%2）</source>
        <translation>cannot connect to %1 (%2)</translation>
    </message>
    <message>
        <source>組み込みのループバック: 送ったバイトがすべて返ってきます</source>
        <translation>Built-in loopback: every byte sent comes back</translation>
    </message>
    <message>
        <source>再生するログ %1 がありません</source>
        <translation>the replay log %1 does not exist</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>%1 が %2 バイトを超える Telnet のサブネゴシエーションを送りました。RFC 2217 のサーバとして扱えません</source>
        <translation>%1 sent a Telnet subnegotiation longer than %2 bytes; it cannot be used as an RFC 2217 server</translation>
    </message>
    <message>
        <source>%1 が Telnet のオプションのネゴシエーションを %2 回を超えて続けました。RFC 2217 のサーバとして扱えません</source>
        <translation>%1 kept negotiating Telnet options past %2 negotiations; it cannot be used as an RFC 2217 server</translation>
    </message>
    <message>
        <source>デバイス %1 がありません</source>
        <translation>device %1 is not there</translation>
    </message>
    <message>
        <source>デバイスを待つ間にポートが閉じられました</source>
        <translation>the port was closed while waiting for the device</translation>
    </message>
    <message>
        <source>%1（%2 秒待ちました）</source>
        <translation>%1 (waited %2 s)</translation>
    </message>
    <message>
        <source>USB デバイスは usb:VID:PID[:シリアル番号] のように 16 進の ID で指定して下さい（例: usb:0403:6001:A50285BI）</source>
        <translation>name a USB device by its hex ids as usb:VID:PID[:SERIAL] (for example usb:0403:6001:A50285BI)</translation>
    </message>
    <message>
        <source>デバイスの種類 &quot;%1://&quot; は分かりません。使えるのはデバイスのパス、COMn、loop://、rfc2217://ホスト:ポート、socket://ホスト:ポート、replay://ファイル、pty://[リンク]、listen://[ホスト]:ポート、usb:VID:PID[:シリアル番号] です</source>
        <translation>unknown kind of device &quot;%1://&quot;: known are a device path, COMn, loop://, rfc2217://HOST:PORT, socket://HOST:PORT, replay://FILE, pty://[LINK], listen://[HOST]:PORT and usb:VID:PID[:SERIAL]</translation>
    </message>
    <message>
        <source>listen:// には待つアドレスを書いて下さい（&quot;%1&quot; はアドレスではありません）</source>
        <translation>listen:// needs an address to listen on (&quot;%1&quot; is not an address)</translation>
    </message>
    <message>
        <source>%1 で待ち受けできません（%2）</source>
        <translation>cannot listen on %1 (%2)</translation>
    </message>
    <message>
        <source>クライアントを待つ間にポートが閉じられました</source>
        <translation>the port was closed while waiting for a client</translation>
    </message>
    <message>
        <source>%1 に当たる USB シリアルデバイスがありません（見つかったデバイスは通信ポートの選択のダイアログと pakrun-cli --list-ports に出ます）</source>
        <translation>no USB serial device matches %1 (the dialog that selects the communication port and pakrun-cli --list-ports show the devices found)</translation>
    </message>
    <message>
        <source>%1 に当たるデバイスが %2 つあります（%3）。シリアル番号を付けて 1 つに絞って下さい</source>
        <translation>%2 devices match %1 (%3): add the serial number to choose one</translation>
    </message>
    <message>
        <source>疑似端末を作れません（%1）</source>
        <translation>cannot make a pseudo-terminal (%1)</translation>
    </message>
    <message>
        <source>疑似端末を設定できません（%1）</source>
        <translation>cannot set up the pseudo-terminal (%1)</translation>
    </message>
    <message>
        <source>リンク %1 を作れません（開いている pty:// が多すぎます）</source>
        <translation>cannot make the link %1 (too many pty:// devices are open)</translation>
    </message>
    <message>
        <source>%1 はもうあります。置き換えないので、ないリンクの名前を指定して下さい</source>
        <translation>%1 already exists and is not replaced: name a link that does not exist</translation>
    </message>
    <message>
        <source>リンク %1 を作れません（%2）</source>
        <translation>cannot make the link %1 (%2)</translation>
    </message>
    <message>
        <source>pty:// はこのシステムでは使えません</source>
        <translation>pty:// is not available on this system</translation>
    </message>
    <message>
        <source>ブレーク</source>
        <translation>the break</translation>
    </message>
    <message>
        <source>デバイスが %1 の設定を受け付けません（%2）</source>
        <translation>the device refused to set %1 (%2)</translation>
    </message>
    <message>
        <source>TCP の接続はバイトだけを運び、%1 を伝えられません（RFC 2217 のサーバなら rfc2217:// で開いて下さい）</source>
        <translation>a TCP connection carries bytes only and cannot carry %1 (open an RFC 2217 server with rfc2217://)</translation>
    </message>
    <message>
        <source>ログの再生は送受信したバイトだけを再現し、%1 を再現できません</source>
        <translation>a replayed log repeats only the bytes sent and received and cannot repeat %1</translation>
    </message>
    <message>
        <source>リンク %1 を作れません（フォルダ %2 がありません）</source>
        <translation>cannot make the link %1 (the folder %2 does not exist)</translation>
    </message>
</context>
<context>
    <name>CFileDialog</name>
    <message>
        <source>すべてのﾌｧｲﾙ (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
</context>
<context>
    <name>CLogFolder</name>
    <message>
        <source>%1 はフォルダーではありません。</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>フォルダー %1 を作れません。</source>
        <translation>Cannot create the folder %1.</translation>
    </message>
    <message>
        <source>%1 に書けません: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 に書けません: 同じ名前のファイルが多すぎます。</source>
        <translation>Cannot write %1: there are too many files of that name.</translation>
    </message>
</context>
<context>
    <name>CPakrunDoc</name>
    <message>
        <source>フォルダーです。</source>
        <translation>It is a folder.</translation>
    </message>
    <message>
        <source>256 MiB を超えています</source>
        <translation>It holds more than 256 MiB</translation>
    </message>
    <message>
        <source>大きさが %1 MiB (%2 バイト) あります</source>
        <translation>It is %1 MiB (%2 bytes) large</translation>
    </message>
    <message>
        <source>。開けるのは 256 MiB までのファイルです。</source>
        <translation>; files of at most 256 MiB can be opened.</translation>
    </message>
    <message>
        <source>通常のファイルではありません (パイプやデバイスなど)。</source>
        <translation>It is not a regular file (it is a pipe, a device or the like).</translation>
    </message>
</context>
<context>
    <name>CSystemText</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>ファイルまたはフォルダがありません</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>権限がありません</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>ディスクに空きがありません</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>読み手のいないパイプです</source>
        <translation>Broken pipe</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>新規にﾌｧｲﾙを作成</source>
        <translation>Create a new file</translation>
    </message>
    <message>
        <source>新規ﾌｧｲﾙ</source>
        <translation>New file</translation>
    </message>
    <message>
        <source>既存のﾌｧｲﾙを開く</source>
        <translation>Open an existing file</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを閉じる</source>
        <translation>Close the active file</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを保存</source>
        <translation>Save the active file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙに名前を付けて保存</source>
        <translation>Save the active file under a new name</translation>
    </message>
    <message>
        <source>名前をつけて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>指定のﾌｧｲﾙを開く</source>
        <translation>Open this file</translation>
    </message>
    <message>
        <source>Pakrunを終了します。</source>
        <translation>Quits Pakrun.</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>直前に行った動作を元に戻す</source>
        <translation>Undo the last action</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存</source>
        <translation>Cut the selection to the clipboard</translation>
    </message>
    <message>
        <source>切り取り</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存</source>
        <translation>Copy the selection to the clipboard</translation>
    </message>
    <message>
        <source>ｺﾋﾟ-</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け</source>
        <translation>Paste the contents of the clipboard</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ全体を選択</source>
        <translation>Select the whole file</translation>
    </message>
    <message>
        <source>すべて選択</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>指定した文字列の検索</source>
        <translation>Find a text</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>直前に行った動作を繰り返す</source>
        <translation>Repeat the last action</translation>
    </message>
    <message>
        <source>ﾘﾋﾟｰﾄ</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>指定した文字列を他の文字列で置換</source>
        <translation>Replace a text with another</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙで指定された通信ﾒﾆｭｰを実行します。</source>
        <translation>Runs the communication the file describes.</translation>
    </message>
    <message>
        <source>通信スタート</source>
        <translation>Start communication</translation>
    </message>
    <message>
        <source>通信ポートを選択します。\ｎ通信ポートの選択</source>
        <translation>Selects the communication port.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを保存せずに閉じます。</source>
        <translation>Closes the file without saving it.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを保存せず閉じる</source>
        <translation>Close without saving</translation>
    </message>
    <message>
        <source>ｳｨﾝﾄﾞｳを重ねて表示</source>
        <translation>Arrange the windows overlapping</translation>
    </message>
    <message>
        <source>重ねて表示</source>
        <translation>Cascade</translation>
    </message>
    <message>
        <source>ｳｨﾝﾄﾞｳを上下に並べて表示</source>
        <translation>Arrange the windows one above the other</translation>
    </message>
    <message>
        <source>上下に並べて表示</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>表示に使う言語を選びます。</source>
        <translation>Chooses the language of the program.</translation>
    </message>
    <message>
        <source>Pakrun.exeのバージョン情報</source>
        <translation>Version of Pakrun</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>次のｳｨﾝﾄﾞｳに切り替える</source>
        <translation>Switch to the next window</translation>
    </message>
    <message>
        <source>次ﾍﾟｰｼﾞ</source>
        <translation>Next window</translation>
    </message>
    <message>
        <source>前のｳｨﾝﾄﾞｳに切り替える</source>
        <translation>Switch to the previous window</translation>
    </message>
    <message>
        <source>前ﾍﾟｰｼﾞ</source>
        <translation>Previous window</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>開く(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>実行(&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <source>ﾎﾟｰﾄ番号の設定 (&amp;P)...</source>
        <translation>&amp;Port Number...</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About Pakrun...</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>すべて選択(&amp;L)	Ctrl+A</source>
        <translation>Select A&amp;ll	Ctrl+A</translation>
    </message>
    <message>
        <source>検索(&amp;F)...	Ctrl+F</source>
        <translation>&amp;Find...	Ctrl+F</translation>
    </message>
    <message>
        <source>次を検索(&amp;I)	F3</source>
        <translation>Find Next	F3</translation>
    </message>
    <message>
        <source>置換(&amp;E)	Ctrl+H</source>
        <translation>R&amp;eplace	Ctrl+H</translation>
    </message>
    <message>
        <source>通信ｽﾀｰﾄ (&amp;S)</source>
        <translation>&amp;Start Communication</translation>
    </message>
    <message>
        <source>ｳｨﾝﾄﾞｳ(&amp;W)</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>重ねて表示(&amp;C)</source>
        <translation>&amp;Cascade</translation>
    </message>
    <message>
        <source>並べて表示(&amp;T)</source>
        <translation>&amp;Tile</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報 (&amp;A)...</source>
        <translation>&amp;About Pakrun...</translation>
    </message>
    <message>
        <source>ﾚﾃﾞｨ</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>最新のﾌｧｲﾙ</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>実行のたびに、実行ログをログフォルダーにも残します。</source>
        <translation>Keeps the log of every run in the log folder too.</translation>
    </message>
    <message>
        <source>ログを残す</source>
        <translation>Keep Logs</translation>
    </message>
    <message>
        <source>実行ログを残すフォルダーを開きます。</source>
        <translation>Opens the folder where the run logs are kept.</translation>
    </message>
    <message>
        <source>ログフォルダー</source>
        <translation>Log Folder</translation>
    </message>
    <message>
        <source>実行ログをログフォルダーに残す(&amp;K)</source>
        <translation>&amp;Keep Run Logs in the Log Folder</translation>
    </message>
    <message>
        <source>ログフォルダーを開く(&amp;L)</source>
        <translation>Open &amp;Log Folder</translation>
    </message>
    <message>
        <source>ｶﾅ</source>
        <translation>KANA</translation>
    </message>
    <message>
        <source>元に戻した動作をやり直す</source>
        <translation>Redo the action undone last</translation>
    </message>
    <message>
        <source>やり直し</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>ｽｸﾘﾌﾟﾄを実行せずに検査します。</source>
        <translation>Check the script without running it</translation>
    </message>
    <message>
        <source>ｽｸﾘﾌﾟﾄの検査</source>
        <translation>Check Script</translation>
    </message>
    <message>
        <source>次のｳｨﾝﾄﾞｳ</source>
        <translation>Next Window</translation>
    </message>
    <message>
        <source>前のｳｨﾝﾄﾞｳ</source>
        <translation>Previous Window</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>ｽｸﾘﾌﾟﾄの検査 (&amp;C)	Ctrl+F7</source>
        <translation>&amp;Check Script	Ctrl+F7</translation>
    </message>
    <message>
        <source>次のｳｨﾝﾄﾞｳ(&amp;N)	Ctrl+F6</source>
        <translation>&amp;Next Window	Ctrl+F6</translation>
    </message>
    <message>
        <source>前のｳｨﾝﾄﾞｳ(&amp;P)	Ctrl+Shift+F6</source>
        <translation>&amp;Previous Window	Ctrl+Shift+F6</translation>
    </message>
    <message>
        <source>送受信するバイトを実行中に表示します。</source>
        <translation>Shows the bytes sent and received while a script runs.</translation>
    </message>
    <message>
        <source>通信モニター</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>通信モニター(&amp;T)</source>
        <translation>&amp;Traffic</translation>
    </message>
    <message>
        <source>最近の実行を一覧し、そのログを開きます。</source>
        <translation>Lists the recent runs and opens their logs.</translation>
    </message>
    <message>
        <source>最近の実行</source>
        <translation>Recent runs</translation>
    </message>
    <message>
        <source>最近の実行(&amp;U)...</source>
        <translation>Rec&amp;ent runs...</translation>
    </message>
</context>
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
    <message>
        <source>★ CP932 (Shift-JIS) で表せない文字があります！</source>
        <translation>★ There are characters that CP932 (Shift-JIS) cannot represent!</translation>
    </message>
    <message>
        <source>%1：スクリプト言語の拡張です。--strict では使えません。</source>
        <translation>%1: an extension of the script language, refused by --strict</translation>
    </message>
    <message>
        <source>保存した Pakrun のログではありません。ヘッダで始まっていません</source>
        <translation>this is not a saved Pakrun log: it does not begin with its header</translation>
    </message>
    <message>
        <source>ヘッダの $Setting 行がないか、壊れています</source>
        <translation>the $Setting line of the header is missing or broken</translation>
    </message>
    <message>
        <source>ヘッダの &gt;START 行がありません</source>
        <translation>the &gt;START line of the header is missing</translation>
    </message>
    <message>
        <source>Pakrun のログの項目ではありません</source>
        <translation>this is no entry of a Pakrun log</translation>
    </message>
    <message>
        <source>16 進ダンプの前の破線がありません</source>
        <translation>a dash line is missing before a hex dump</translation>
    </message>
    <message>
        <source>16 進ダンプの行が壊れています</source>
        <translation>a hex dump line is broken</translation>
    </message>
    <message>
        <source>16 進ダンプが破線で閉じられていません</source>
        <translation>a hex dump is not closed by a dash line</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>受信したデータが 1 回の受信の上限 %1 MiB に達しました</source>
        <translation>the data received reached the limit of one receive, %1 MiB</translation>
    </message>
    <message>
        <source>メモリが足りなくなりました</source>
        <translation>memory ran out</translation>
    </message>
    <message>
        <source>1 回の送信、またはその後の受信のバイトが 64 MiB を超えています</source>
        <translation>one send, or what was received after it, holds more than 64 MiB</translation>
    </message>
    <message>
        <source>行が 64 KiB を超えています</source>
        <translation>the line is longer than 64 KiB</translation>
    </message>
    <message>
        <source>★ 「??」を含むパケットは送信できません！</source>
        <translation>★ A packet holding &quot;??&quot; cannot be sent!</translation>
    </message>
    <message>
        <source>★ &gt;REPEAT：回数は 1～1000000 で指定して下さい！</source>
        <translation>★ &gt;REPEAT: give a count from 1 to 1000000!</translation>
    </message>
    <message>
        <source>★ &gt;REPEAT の入れ子は 8 段までです！</source>
        <translation>★ &gt;REPEAT may be nested at most 8 deep!</translation>
    </message>
    <message>
        <source>★ &gt;REPEAT に対応する &gt;NEXT がありません！</source>
        <translation>★ This &gt;REPEAT has no &gt;NEXT!</translation>
    </message>
    <message>
        <source>★ &gt;REPEAT のない &gt;NEXT です！</source>
        <translation>★ This &gt;NEXT has no &gt;REPEAT!</translation>
    </message>
    <message>
        <source>★ %1：0 か 1 で指定して下さい！</source>
        <translation>★ %1: give 0 or 1!</translation>
    </message>
    <message>
        <source>★ &gt;BREAK：長さは 10～10000 ms で指定して下さい！</source>
        <translation>★ &gt;BREAK: give a length from 10 to 10000 ms!</translation>
    </message>
    <message>
        <source>★ $LogTime：「$LogTime ms」と指定して下さい！</source>
        <translation>★ $LogTime: write it as &quot;$LogTime ms&quot;!</translation>
    </message>
</context>
<context>
    <name>InputFile</name>
    <message>
        <source>%1 MiB（%2 バイト）</source>
        <translation>%1 MiB (%2 bytes)</translation>
    </message>
</context>
<context>
    <name>pakrun</name>
    <message>
        <source>使い方: pakrun [FILE]
        pakrun --self-check
        pakrun --help | --version

Pakrun のスクリプトエディタを開きます。FILE を指定すると、そのスクリプトを開きます。

  --self-check  起動して File&gt;New で新しいスクリプトを作り、それがテンプレート
                Pakrun.txt を持つかを検査する。テンプレートの場所を表示して終わる
                (終了ステータス 0、検査に失敗したときは 1)。ディスプレイがない
                ときは QT_QPA_PLATFORM=offscreen を付けて実行する
  --help        この説明を表示する
  --version     プログラムのバージョンを表示する
</source>
        <translation>Usage: pakrun [FILE]
       pakrun --self-check
       pakrun --help | --version

Opens the Pakrun script editor, with the script FILE if given.

  --self-check  start, make a new script with File&gt;New and check that it holds the
                template Pakrun.txt; prints where the template was found and ends
                (exit status 0, or 1 when the check failed). Without a display, run
                it with QT_QPA_PLATFORM=offscreen
  --help        print this text
  --version     print the program&apos;s version
</translation>
    </message>
</context>
<context>
    <name>pakrun::CAboutDlg</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Pakrun</translation>
    </message>
    <message>
        <source>ライセンス: 未定 (複製・改変・再配布はまだ許諾されていません)</source>
        <translation>Licence: none yet (copying, changing and passing on are not yet permitted)</translation>
    </message>
    <message>
        <source>説明書: %1</source>
        <translation>README: %1</translation>
    </message>
</context>
<context>
    <name>pakrun::CCommDlg</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>通信中 …</source>
        <translation>Communicating …</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>受信 %1 バイト</source>
        <translation>Received %1 bytes</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>経過 %1</source>
        <translation>Elapsed %1</translation>
    </message>
    <message>
        <source>残り %1 秒</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>残り %1</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>%1 / %2 バイト</source>
        <translation>%1 / %2 bytes</translation>
    </message>
    <message>
        <source>%1/%2 回目 %3</source>
        <translation>pass %1/%2 %3</translation>
    </message>
</context>
<context>
    <name>pakrun::CDocTemplate</name>
    <message>
        <source>新しいウィンドウを開けませんでした。</source>
        <translation>Could not open a new window.</translation>
    </message>
</context>
<context>
    <name>pakrun::CFindReplaceDlg</name>
    <message>
        <source>単語単位で探す(&amp;W)</source>
        <translation>Match &amp;whole word only</translation>
    </message>
    <message>
        <source>大文字と小文字を区別する(&amp;C)</source>
        <translation>Match &amp;case</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>検索する文字列(&amp;N):</source>
        <translation>Fi&amp;nd what:</translation>
    </message>
    <message>
        <source>置換後の文字列(&amp;P):</source>
        <translation>Re&amp;place with:</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>上へ(&amp;U)</source>
        <translation>&amp;Up</translation>
    </message>
    <message>
        <source>下へ(&amp;D)</source>
        <translation>&amp;Down</translation>
    </message>
    <message>
        <source>次を検索(&amp;F)</source>
        <translation>&amp;Find Next</translation>
    </message>
    <message>
        <source>置換して次に(&amp;R)</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>すべて置換(&amp;A)</source>
        <translation>Replace &amp;All</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>「%1」が見つかりません。</source>
        <translation>Cannot find &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1 か所を置換しました。</source>
        <translation>Replaced %1 occurrence(s).</translation>
    </message>
</context>
<context>
    <name>pakrun::CMainFrame</name>
    <message>
        <source>%1 行, %2 桁</source>
        <translation>Ln %1, Col %2</translation>
    </message>
    <message>
        <source>★ 実行ログをログフォルダーに残せませんでした: %1</source>
        <translation>★ The run log could not be kept in the log folder: %1</translation>
    </message>
</context>
<context>
    <name>pakrun::CPakrunApp</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>表示に使う言語を選んでください。次回の起動から変わります。</source>
        <translation>Choose the language of the program. It changes at the next start.</translation>
    </message>
</context>
<context>
    <name>pakrun::CPakrunDoc</name>
    <message>
        <source>%1 を開けません。
%2</source>
        <translation>Cannot open %1.
%2</translation>
    </message>
    <message>
        <source>読み取り専用で開く</source>
        <translation>Open read-only</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 は開いたとき</source>
        <translation>When %1 was opened</translation>
    </message>
    <message>
        <source>、改行コードが混在していました。保存すると改行はすべて %1 になります</source>
        <translation>, its line breaks were mixed; saving makes every line break %1</translation>
    </message>
    <message>
        <source>、同じ文字 (NEC/IBM 拡張文字) が異なるバイトで書かれていました。保存するとそれぞれ一つの書き方にそろいます</source>
        <translation>, the same characters (NEC/IBM extensions) were written with different bytes; saving writes each of them one way</translation>
    </message>
    <message>
        <source>。
保存しますか?</source>
        <translation>.
Save it?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>%1 の %2 行目に、CP932 (Shift-JIS) で保存できない文字「%3」があります。
CP932 では保存しません。UTF-8 で別のファイルに書き出しますか? (この文書は変わりません)</source>
        <translation>Line %2 of %1 holds the character &quot;%3&quot;, which CP932 (Shift-JIS) cannot save.
It is not saved in CP932. Write it to another file in UTF-8? (This document stays as it is.)</translation>
    </message>
    <message>
        <source>UTF-8 で別のファイルに書き出す</source>
        <translation>Write to another file in UTF-8</translation>
    </message>
    <message>
        <source>元のファイル %1 には UTF-8 で書き出せません。別の名前を選んでください。</source>
        <translation>The original file %1 cannot be written in UTF-8. Choose another name.</translation>
    </message>
    <message>
        <source>%1 に保存できません。
%2</source>
        <translation>Cannot save to %1.
%2</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>%1 の実行ログは保存されていません。ログフォルダーにも残っていません。
保存しますか?</source>
        <translation>The run log %1 has not been saved, and it is not kept in the log folder.
Save it?</translation>
    </message>
    <message>
        <source>%1 は UTF-8 のテキストです。CP932 (Shift-JIS) に変換して編集できます。
変換すると、保存したときに CP932 で書き込まれます。変換しなければ、読み取り専用で開きます。</source>
        <translation>%1 is UTF-8 text. It can be converted to CP932 (Shift-JIS) and edited.
Converted, it is written as CP932 when it is saved. Not converted, it opens read-only.</translation>
    </message>
    <message>
        <source>CP932 に変換して開く</source>
        <translation>Convert to CP932 and open</translation>
    </message>
    <message>
        <source>%1 の %2 行目に、CP932 (Shift-JIS) の文字として読めないバイトがあります。
読めないバイトは四角い印で表示されます。ファイルを守るため、読み取り専用で開きます。</source>
        <translation>Line %2 of %1 holds bytes that are no CP932 (Shift-JIS) characters.
They are shown as boxes. To protect the file, it opens read-only.</translation>
    </message>
</context>
<context>
    <name>pakrun::CPakrunView</name>
    <message>
        <source>通信ポートを開けませんでした。</source>
        <translation>Could not open the communication port.</translation>
    </message>
    <message>
        <source>通信中に通信ポートが使えなくなりました。ここまでの結果を表示します。</source>
        <translation>The communication port failed during communication. The results so far are shown.</translation>
    </message>
    <message>
        <source>%1

デバイス: %2
原因: %3</source>
        <translation>%1

Device: %2
Cause: %3</translation>
    </message>
    <message>
        <source>実行を止めました。ここまでの結果を表示します。

原因: %1</source>
        <translation>The run was stopped. Its results so far are shown.

Cause: %1</translation>
    </message>
    <message>
        <source>%1 行目</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>エラーはありません。パケット %1 個、設定 &quot;%2&quot;。</source>
        <translation>No error. %1 packet(s), settings &quot;%2&quot;.</translation>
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
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>通信ポート番号の設定</source>
        <translation>Communication port number</translation>
    </message>
    <message>
        <source>ポート %1 で開くデバイス:</source>
        <translation>Device opened as port %1:</translation>
    </message>
    <message>
        <source>(空欄: 既定の %1)</source>
        <translation>(empty: the default %1)</translation>
    </message>
    <message>
        <source>(検出されたデバイス)</source>
        <translation>(detected device)</translation>
    </message>
    <message>
        <source>(このデバイスは見つかっていません)</source>
        <translation>(this device has not been found)</translation>
    </message>
    <message>
        <source>(検索には出ないデバイスです。この名前で開きます)</source>
        <translation>(not among the devices found; it is opened by this name)</translation>
    </message>
    <message>
        <source>(新しい疑似端末: スクリプトがデバイスを演じます)</source>
        <translation>(a new pseudo-terminal: the script plays the device)</translation>
    </message>
    <message>
        <source>(%1 で TCP の相手を 1 つ待ちます)</source>
        <translation>(waits for one TCP client on %1)</translation>
    </message>
    <message>
        <source>(USB ID で探すデバイス: 今は %1)</source>
        <translation>(a device found by its USB ids: now %1)</translation>
    </message>
    <message>
        <source>待たない</source>
        <translation>No wait</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>デバイスが現れるまで待つ:</source>
        <translation>Wait for the device to appear:</translation>
    </message>
</context>
<context>
    <name>pakrun::CPortPane</name>
    <message>
        <source>ポート %1: %2, %3</source>
        <translation>Port %1: %2, %3</translation>
    </message>
    <message>
        <source>ポート %1: %2</source>
        <translation>Port %1: %2</translation>
    </message>
</context>
<context>
    <name>pakrun::CRecentRunsDlg</name>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>最近の実行</source>
        <translation>Recent runs</translation>
    </message>
    <message>
        <source>スクリプト、日時、結果、ログで絞り込む</source>
        <translation>Filter by script, time, result or log</translation>
    </message>
    <message>
        <source>検索(&amp;S):</source>
        <translation>&amp;Search:</translation>
    </message>
    <message>
        <source>スクリプト</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>ログ</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>スクリプトエラー</source>
        <translation>Script error</translation>
    </message>
    <message>
        <source>ポートを開けない</source>
        <translation>Port not opened</translation>
    </message>
    <message>
        <source>ポート異常</source>
        <translation>Port failed</translation>
    </message>
    <message>
        <source>タイムアウト</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>上限で停止</source>
        <translation>Stopped at the limit</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>(残していません)</source>
        <translation>(not kept)</translation>
    </message>
    <message>
        <source> (ありません)</source>
        <translation> (missing)</translation>
    </message>
    <message>
        <source>フォルダーを表示(&amp;F)</source>
        <translation>Show &amp;Folder</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>pakrun::CTrafficPane</name>
    <message>
        <source>通信モニター</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>検索 (文字または 16 進: 02 4A)</source>
        <translation>Find (text, or hex: 02 4A)</translation>
    </message>
    <message>
        <source>次を検索</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>消去</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>(%1 バイトは表示していません)</source>
        <translation>(%1 bytes not shown)</translation>
    </message>
    <message>
        <source>送信</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>受信</source>
        <translation>Rcvd</translation>
    </message>
    <message>
        <source>最新の %1 行だけを表示しています (古い行は消しました)</source>
        <translation>Showing only the newest %1 lines (older lines were dropped)</translation>
    </message>
    <message>
        <source>見つかりません: %1</source>
        <translation>Not found: %1</translation>
    </message>
</context>
</TS>
