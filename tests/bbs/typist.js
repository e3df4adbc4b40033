// The tests' editor module, in the BBS's JavaScript (ECMAScript 5): what
// the caller types goes into the message file argv[0], a line at a time
// with writeln, as SlyEdit writes it (a bare LF ends each line). Ctrl-Z
// saves; Ctrl-C aborts, and so does a caller who hangs up. Exit status 1 for
// an abort, as SlyEdit's.
var text = "";
for (;;) {
	var key = console.getkey();
	if (key == "" || key == "\x03")
		exit(1);
	if (key == "\x1a")
		break;
	text += key;
}
var lines = text.split("\r\n");
if (lines[lines.length - 1] == "")
	lines.pop();
var message = new File(argv[0]);
if (!message.open("wb"))
	exit(1);
for (var i = 0; i < lines.length; i++)
	message.writeln(lines[i]);
message.close();
exit(0);
