// A stand-in for Synchronet 3's host of JavaScript modules, for the tests
// only, written from the BBS's source (src/sbbs3: exec.cpp js_execfile,
// xtrn.cpp external, js_bbs.cpp exec, js_global.cpp file_* and exit,
// js_file.cpp File, main.cpp log). It runs one editor entry's command line
// as the BBS's editor call does, external(cmd, mode, node_dir), and gives a
// module only the globals that this system's module and the tests' editor
// use: bbs (exec, node_num, online, logon_time, text), system (the
// directories), user (number, alias, is_guest), file_exists, file_getcase,
// file_size, file_date, file_remove, time, File (iniSetValue among its
// methods), console.getkey (the caller's keys), log with the LOG_ levels,
// argv, argc and exit. Each module
// runs in a vm context of its own that holds nothing else: the ECMAScript
// built-ins of later editions are taken out, and the source must parse as
// ECMAScript 5 (acorn), as the BBS's engine, SpiderMonkey 1.8.5, reads it.
//
//   node module_host.js SESSION.json
//
// SESSION.json: host ("linux" or "windows": the BBS's build, the latter with
// its native programs under Wine), exec_dir, node_dir, temp_dir, mods_dir,
// data_dir (as the BBS spells them, with the trailing separator), node,
// online, logon_time, user (number, alias, guest), texts (text.dat strings
// by their ids, where the sysop changed them), edit_seconds (how long the
// caller spends in the editor: until the module's first bbs.exec() returns,
// time() reads that much early), command_line (the entry's, its specifiers
// expanded), mode (the entry's mode bits), keyboard (a file of what the
// caller types; empty: the caller types nothing), acorn (the folder of the
// acorn package).
// Writes "log LEVEL TEXT" for each line of the BBS's log and last
// "result N", what external() returned to the BBS.
"use strict";

const fs = require("fs");
const path = require("path");
const vm = require("vm");
const child_process = require("child_process");

const session = JSON.parse(fs.readFileSync(process.argv[2], "latin1"));
const acorn = require(session.acorn);
const windows = session.host === "windows";

// sbbsdefs.h
const EX_SH = 1 << 0, EX_STDOUT = 1 << 1, EX_STDIN = 1 << 3, EX_NATIVE = 1 << 14, EX_NOLOG = 1 << 30;
const LOG_LEVELS = { LOG_EMERG: 0, LOG_ALERT: 1, LOG_CRIT: 2, LOG_ERR: 3, LOG_ERROR: 3, LOG_WARNING: 4,
                     LOG_NOTICE: 5, LOG_INFO: 6, LOG_DEBUG: 7 };

function bbs_log(level, text) {
    process.stdout.write("log " + level + " " + String(text).replace(/[\r\n]+/g, " ") + "\n");
}

// The BBS's paths as this machine's: Wine's drive Z: is the root.
function host_path(bbs_path) {
    if (!windows) return bbs_path;
    return bbs_path.replace(/^[Zz]:/, "").replace(/\\/g, "/");
}

// xpdev's stat() of a path, links followed; null where there is none.
function status_of(bbs_path) {
    try { return fs.statSync(host_path(bbs_path)); } catch (e) { return null; }
}

// fexist(): anything but a folder (a FIFO or a device too).
function not_a_folder(bbs_path) {
    const status = status_of(bbs_path);
    return status !== null && !status.isDirectory();
}

// fexistcase(): the name as spelt, else the one entry of its folder that
// matches it in any letter case; the path as the BBS spells it, or undefined.
function existing_case(bbs_path) {
    if (not_a_folder(bbs_path)) return bbs_path;
    const cut = Math.max(bbs_path.lastIndexOf("/"), windows ? bbs_path.lastIndexOf("\\") : -1);
    const folder = bbs_path.slice(0, cut + 1), name = bbs_path.slice(cut + 1).toLowerCase();
    let entries = [];
    try { entries = fs.readdirSync(host_path(folder || ".")); } catch (e) { return undefined; }
    for (const entry of entries) {
        if (entry.toLowerCase() === name && not_a_folder(folder + entry)) return folder + entry;
    }
    return undefined;
}

// ctrl/text.dat as Synchronet ships it, for the strings a module here asks for.
const shipped_texts = { Anonymous: "ANONYMOUS" };

let clock_behind = Number(session.edit_seconds || 0);
let exec_depth = 0;

const bbs = {
    node_num: session.node,
    online: session.online ? 1 : 0,
    logon_time: session.logon_time,
    exec(cmd, mode, startup_dir) {
        ++exec_depth;
        try {
            return external(String(cmd), typeof mode === "number" ? mode >>> 0 : 0, startup_dir === undefined ? "" : String(startup_dir));
        } finally {
            // The caller's time in the editor is over when the outer module's call returns.
            if (--exec_depth === 0) clock_behind = 0;
        }
    },
    // js_bbs.cpp text(): a string id (Synchronet 3.20 on) or a number; null for none.
    text(id) {
        const texts = Object.assign({}, shipped_texts, session.texts || {});
        if (typeof id !== "string") throw new Error("module host: bbs.text by number is not stood in for");
        return Object.prototype.hasOwnProperty.call(texts, id) ? texts[id] : null;
    },
};
const system = { exec_dir: session.exec_dir, node_dir: session.node_dir, temp_dir: session.temp_dir,
                 mods_dir: session.mods_dir, data_dir: session.data_dir };
const caller = session.user || { number: 1, alias: "Sysop", guest: false };
const user = { number: caller.number, alias: caller.alias, is_guest: !!caller.guest };

let keyboard = session.keyboard ? fs.readFileSync(session.keyboard, "latin1") : "";
const console_object = {
    // The next key; when the caller has typed all there is, they hang up.
    getkey() {
        if (keyboard.length === 0) {
            bbs.online = 0;
            return "";
        }
        const key = keyboard[0];
        keyboard = keyboard.slice(1);
        return key;
    },
};

// js_file.cpp: a file of bytes, one character a byte, opened as fopen()
// opens it.
class File {
    constructor(name) {
        this.name = String(name);
        this.is_open = false;
    }
    open(mode) {
        mode = mode === undefined ? "w+" : String(mode);
        const kind = mode.replace(/[bt]/g, "");
        if (!/^[rwa]\+?$/.test(kind)) throw new Error("module host: File.open mode " + mode + " is not stood in for");
        this.writing = kind !== "r";
        try {
            if (kind[0] === "r") this.bytes = fs.readFileSync(host_path(this.name), "latin1");
            else {
                this.bytes = kind[0] === "a" && not_a_folder(this.name) ? fs.readFileSync(host_path(this.name), "latin1") : "";
                fs.writeFileSync(host_path(this.name), this.bytes, "latin1");
            }
        } catch (e) {
            return false;
        }
        this.offset = kind[0] === "a" ? this.bytes.length : 0;
        this.is_open = true;
        return true;
    }
    // The rest of the file, or `length` bytes of it.
    read(length) {
        if (!this.is_open) return null;
        const end = length === undefined ? this.bytes.length : Math.min(this.bytes.length, this.offset + Number(length));
        const text = this.bytes.slice(this.offset, end);
        this.offset = end;
        return text;
    }
    // xpdev's ini_file.c: the section found in any letter case, else added
    // at the end; the key's line replaced, else put in after the section's
    // last key; booleans written as true or false; the whole file written
    // back. Only the forms the module uses are stood in for.
    iniSetValue(section, key, value) {
        if (!this.is_open || !this.writing) return false;
        if (typeof value !== "boolean") throw new Error("module host: iniSetValue of a " + typeof value + " is not stood in for");
        const lines = this.bytes.split(/\r?\n/);
        if (lines[lines.length - 1] === "") lines.pop();
        const section_of = (line) => { const m = /^\s*\[\s*(.*?)\s*\]/.exec(line); return m ? m[1] : null; };
        let start = lines.findIndex((line) => section_of(line) === section);
        if (start < 0) start = lines.findIndex((line) => (section_of(line) || "").toLowerCase() === section.toLowerCase());
        if (start < 0) {
            lines.push("[" + section + "]");
            start = lines.length - 1;
        }
        let end = start + 1;
        while (end < lines.length && section_of(lines[end]) === null) end++;
        const text = key + "=" + (value ? "true" : "false");
        const at = lines.slice(start + 1, end).findIndex((line) => {
            const m = /^\s*([^=:]*?)\s*[=:]/.exec(line);
            return m !== null && m[1].toLowerCase() === String(key).toLowerCase();
        });
        if (at >= 0) lines[start + 1 + at] = text;
        else {
            while (end > start + 1 && lines[end - 1] === "") end--;  // before blank lines, not after
            lines.splice(end, 0, text);
        }
        this.bytes = lines.join("\n") + "\n";
        fs.writeFileSync(host_path(this.name), this.bytes, "latin1");
        return true;
    }
    get position() { return this.is_open ? this.offset : -1; }
    set position(offset) { if (this.is_open) this.offset = Number(offset); }
    // fgets() of at most `length` bytes, the line end taken off.
    readln(length) {
        if (!this.is_open || this.offset >= this.bytes.length) return null;
        const limit = length === undefined ? 512 : Number(length);
        let end = this.bytes.indexOf("\n", this.offset);
        end = end < 0 ? this.bytes.length : end + 1;
        end = Math.min(end, this.offset + limit);
        const line = this.bytes.slice(this.offset, end);
        this.offset = end;
        return line.replace(/[\r\n]+$/, "");
    }
    readAll(length) {
        const lines = new this.context_array();
        for (let line; (line = this.readln(length)) !== null;) lines.push(line);
        return lines;
    }
    write(text) {
        if (!this.is_open || !this.writing) return false;
        text = String(text);
        this.bytes = this.bytes.slice(0, this.offset) + text + this.bytes.slice(this.offset + text.length);
        this.offset += text.length;
        return true;
    }
    writeln(text) { return this.write((text === undefined ? "" : String(text)) + "\n"); }
    close() {
        if (this.is_open && this.writing) fs.writeFileSync(host_path(this.name), this.bytes, "latin1");
        this.is_open = false;
    }
}

// What SpiderMonkey 1.8.5 does not have: the built-ins of ECMAScript 2015 on.
const later_built_ins = `
for (var name of ["Map", "Set", "WeakMap", "WeakSet", "WeakRef", "FinalizationRegistry", "Promise", "Proxy",
                  "Reflect", "Symbol", "BigInt", "BigInt64Array", "BigUint64Array", "Atomics", "SharedArrayBuffer",
                  "AggregateError", "Intl", "WebAssembly", "globalThis"]) delete this[name];
var gone = {
    Array: ["from", "of"],
    "Array.prototype": ["find", "findIndex", "findLast", "findLastIndex", "fill", "copyWithin", "includes", "flat",
                        "flatMap", "entries", "keys", "values", "at", "toSorted", "toReversed", "toSpliced", "with"],
    String: ["fromCodePoint", "raw"],
    "String.prototype": ["startsWith", "endsWith", "includes", "repeat", "padStart", "padEnd", "codePointAt",
                         "normalize", "trimStart", "trimEnd", "at", "matchAll", "replaceAll", "isWellFormed"],
    Object: ["assign", "entries", "values", "fromEntries", "getOwnPropertySymbols", "is", "setPrototypeOf",
             "getOwnPropertyDescriptors", "hasOwn", "groupBy"],
    Number: ["isInteger", "isFinite", "isNaN", "isSafeInteger", "parseFloat", "parseInt", "EPSILON",
             "MAX_SAFE_INTEGER", "MIN_SAFE_INTEGER"],
    Math: ["trunc", "sign", "cbrt", "log2", "log10", "log1p", "expm1", "hypot", "clz32", "fround", "imul", "sinh",
           "cosh", "tanh", "asinh", "acosh", "atanh"],
};
for (var owner in gone) for (var name of gone[owner]) delete eval(owner)[name];
`;

class Exit {
    constructor(code) { this.code = code; }
}

// js_execfile(): the module looked up as the BBS looks it up, its arguments
// split as the BBS splits them, run in a context of its own.
function run_module(cmd, startup_dir) {
    let fname = cmd, args = null;
    const blank = cmd.indexOf(" ");
    if (blank >= 0) {
        fname = cmd.slice(0, blank);
        args = cmd.slice(blank + 1).replace(/^\s+/, "");
    }
    let file;
    const ext = /\.[^\/\\.]*$/.test(fname) ? "" : ".js";
    if (!/[\/\\]/.test(fname)) {
        file = startup_dir ? existing_case(startup_dir + fname + ext) : undefined;
        if (!file && system.mods_dir) file = existing_case(system.mods_dir + fname + ext);
        if (!file) file = existing_case(system.exec_dir + fname + ext);
    } else {
        file = existing_case(fname + ext);
    }
    if (!file) {
        bbs_log(LOG_LEVELS.LOG_ERR, "!ERROR opening " + fname + ext);
        return -1;
    }
    const words = [];
    while (args) {
        let end;
        if (args[0] === '"') {
            args = args.slice(1);
            end = args.indexOf('"');
        } else {
            end = args.indexOf(" ");
        }
        if (end < 0) {
            words.push(args);
            break;
        }
        words.push(args.slice(0, end));
        args = args.slice(end + 1).replace(/^\s+/, "");
    }

    const source = fs.readFileSync(host_path(file), "latin1");
    try {
        acorn.parse(source, { ecmaVersion: 5, sourceType: "script", allowHashBang: false });
    } catch (e) {
        bbs_log(LOG_LEVELS.LOG_ERR, file + " is not ECMAScript 5: " + e.message);
        bbs_log(LOG_LEVELS.LOG_ERR, "!ERROR compiling " + file);
        return -1;
    }
    const context = vm.createContext({});
    vm.runInContext(later_built_ins, context);
    const context_array = vm.runInContext("Array", context);
    const argv = new context_array();
    for (const word of words) argv.push(word);
    class ContextFile extends File {}
    ContextFile.prototype.context_array = context_array;
    const globals = Object.assign({
        bbs, system, user, argv, argc: words.length, File: ContextFile, console: console_object,
        file_exists: (p) => not_a_folder(String(p)),
        file_getcase: (p) => existing_case(String(p)),
        // flength() and fdate(): what stat() says, -1 for nothing there.
        file_size: (p) => { const status = status_of(String(p)); return status ? status.size : -1; },
        file_date: (p) => { const status = status_of(String(p)); return status ? Math.floor(status.mtimeMs / 1000) : -1; },
        file_remove: (p) => { try { fs.unlinkSync(host_path(String(p))); return true; } catch (e) { return false; } },
        time: () => Math.floor(Date.now() / 1000) - clock_behind,
        log(...values) {
            let level = LOG_LEVELS.LOG_INFO;
            if (values.length > 1 && typeof values[0] === "number") level = values.shift();
            for (const value of values) bbs_log(level, value);
        },
        exit(code) { throw new Exit(typeof code === "number" ? code | 0 : 0); },
    }, LOG_LEVELS);
    for (const name of Object.keys(globals)) context[name] = globals[name];
    try {
        new vm.Script(source, { filename: host_path(file) }).runInContext(context);
    } catch (e) {
        if (e instanceof Exit) return e.code;
        bbs_log(LOG_LEVELS.LOG_ERR, host_path(file) + ": " + (e && e.stack ? e.stack.split("\n")[0] : e));
        return -1;
    }
    return 0;
}

// Splits a command line at blanks, a quoted word kept whole (CreateProcess).
function windows_words(line) {
    const words = [];
    const pattern = /"([^"]*)"|(\S+)/g;
    for (let m; (m = pattern.exec(line));) words.push(m[1] !== undefined ? m[1] : m[2]);
    return words;
}

// external(): a module runs inside; a native program starts with the
// start-up directory current, its stdio as the mode says.
function external(cmd, mode, startup_dir) {
    if (cmd[0] === "*") {
        bbs_log(LOG_LEVELS.LOG_ERR, "module host: Baja modules are not stood in for: " + cmd);
        return -1;
    }
    if (cmd[0] === "?") return run_module(cmd.slice(1), startup_dir);
    if (!(mode & EX_NATIVE)) {
        bbs_log(LOG_LEVELS.LOG_WARNING, "DOS programs not supported: " + cmd);
        return -1;
    }
    if ((mode & (EX_STDIN | EX_STDOUT)) !== 0) {
        bbs_log(LOG_LEVELS.LOG_ERR, "module host: a program with the caller's terminal is not stood in for: " + cmd);
        return -1;
    }
    if (startup_dir && !fs.existsSync(host_path(startup_dir))) return -1;
    let argv, full;
    if (windows) {
        const comspec = mode & EX_SH || /[<>|]/.test(cmd) ? "C:\\windows\\system32\\cmd.exe /C " : "";
        const prefix = startup_dir && cmd[1] !== ":" && !"/\\.".includes(cmd[0]) ? startup_dir : "";
        full = comspec + prefix + cmd;
        argv = ["wine"].concat(windows_words(full));
    } else {
        const program = cmd.split(" ")[0];
        const name = program.slice(program.lastIndexOf("/") + 1);
        full = cmd[0] !== "/" && cmd[0] !== "." && not_a_folder(startup_dir + name) ? startup_dir + cmd : cmd;
        argv = mode & EX_SH || /[<>|;"]/.test(full) ? [process.env.SHELL || "/bin/sh", "-c", full] : full.split(" ");
    }
    const run = child_process.spawnSync(argv[0], argv.slice(1), {
        cwd: host_path(startup_dir) || undefined,
        stdio: ["ignore", "ignore", windows || mode & EX_NOLOG ? "ignore" : "pipe"],
        encoding: "latin1",
    });
    if (run.error) {
        bbs_log(LOG_LEVELS.LOG_ERR, "!ERROR executing: " + full + " (" + run.error.message + ")");
        return windows ? 2 : 255;
    }
    // Linux: each line of the program's standard error goes to the log.
    if (run.stderr) {
        const fname = full.split(" ")[0].replace(/^.*\//, "");
        for (const line of run.stderr.split("\n")) if (line.trim()) bbs_log(LOG_LEVELS.LOG_NOTICE, fname + ": " + line.trim());
    }
    // WEXITSTATUS() of a program ended by a signal is 0.
    return run.status === null ? 0 : run.status;
}

const result = external(session.command_line, session.mode >>> 0, session.node_dir);
process.stdout.write("result " + result + "\n");
