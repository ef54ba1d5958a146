# Reads the syntax tree that `shfmt --tojson` prints for one shell script and prints every external
# command the script may run, as "LINE<TAB>NAME", and every script text it hands to a shell
# (sh -c, bash -c, script -c, trap) as "LINE<TAB>@<TAB>TEXT" for the caller to read in turn.
# $known names the functions of the script that handed this text on, which are not commands either.
# A word that is not plain text (a variable, a command's output) is written as \u0001, so it is never
# taken for a command's name.

def part:
    if .Type == "Lit" or .Type == "SglQuoted" then .Value
    elif .Type == "DblQuoted" then [(.Parts // [])[] | part] | join("")
    elif .Type == "ParamExp" and .Param.Value == "@" and .Index == null then "\u0004"
    elif .Type == "ParamExp" and (.Index.Parts // [] | length) == 1 and .Index.Parts[0].Value == "@" then "\u0003"
    else "\u0001" end;

def word: if .Parts == null then "" else [.Parts[] | part] | join("") end;

# Words that only hold the command that follows ("${as_root[@]}" apt-get ...).
def prefix_array: . == "\u0003";

def builtins: [
    "alias", "bg", "bind", "break", "builtin", "caller", "cd", "compgen", "complete", "continue",
    "declare", "dirs", "disown", "echo", "enable", "eval", "exit", "export", "false", "fc", "fg",
    "getopts", "hash", "help", "history", "jobs", "kill", "let", "local", "logout", "mapfile", "popd",
    "printf", "pushd", "pwd", "read", "readarray", "readonly", "return", "set", "shift", "shopt",
    "source", "suspend", "test", "times", "trap", "true", "type", "typeset", "ulimit", "umask",
    "unalias", "unset", "wait", "[", ".", ":"];

# How many words after a wrapper's name come before the command it runs, given the words.
def after_options($with_value):
    # index of the first word that is not an option (nor an option's value)
    . as $w | reduce range(0; $w | length) as $i ({skip: false, found: null};
        if .found != null then .
        elif .skip then .skip = false
        elif ($w[$i] | startswith("-")) then .skip = ($with_value | index($w[$i])) != null
        else .found = $i end) | .found;

# The functions of this script that run their remaining arguments as a command, with how many
# arguments they shift off first (check "description" lintian ... runs lintian).
def wrapper_functions:
    # . is the list of the script's function declarations
    [.[] | {name: .Name.Value, body: .Body} |
        select([.body | .. | objects | select(.Type == "CallExpr" and .Args != null) | .Args[0] | word]
               | index("\u0004") != null) |
        {(.name): ([.body | .. | objects | select(.Type == "CallExpr" and .Args != null)
                    | select((.Args[0] | word) == "shift") | (.Args[1] | word // "1") | tonumber? // 1] | add // 0)}]
    | add // {};

# env's options and VAR=value words, up to the command it runs.
def drop_env:
    if length > 0 and (.[0] | test("^-|^[A-Za-z_][A-Za-z0-9_]*=")) then .[1:] | drop_env else . end;

def commands($functions; $wrappers):
    def names:
        # . is the list of words of one call, from its first word on
        if length == 0 then empty
        else .[0] as $name | .[1:] as $rest |
            if ($name | prefix_array) then ($rest | names)
            elif ($name | test("[\u0001\u0003\u0004/=]")) or $name == "" then empty
            elif $wrappers[$name] != null then ($rest[$wrappers[$name]:] | names)
            elif ($functions | index($name)) != null then empty
            elif ($name == "exec" or $name == "nohup" or $name == "time" or $name == "sudo") then
                ($rest | after_options(["-u", "-g"]) as $i | if $i != null then $rest[$i:] | names else empty end)
            elif $name == "command" then
                (if ($rest[0] // "") | test("^-[vV]$") then $rest[1:2] | names else ($rest | names) end)
            elif $name == "nice" then
                ($rest | after_options(["-n"]) as $i | if $i != null then $rest[$i:] | names else empty end)
            elif $name == "env" then ($rest | drop_env | names)
            elif $name == "xargs" then
                {name: $name},
                ($rest | after_options(["-I", "-n", "-P", "-d", "-L", "-s", "-E", "-a"]) as $i
                       | if $i != null then $rest[$i:] | names else empty end)
            elif $name == "timeout" then
                {name: $name},
                ($rest | after_options(["-s", "-k"]) as $i | if $i != null then $rest[$i + 1:] | names else empty end)
            elif $name == "xvfb-run" then
                {name: $name},
                ($rest | after_options(["-n", "-s", "-e", "-f", "-p", "-w"]) as $i
                       | if $i != null then $rest[$i:] | names else empty end)
            elif $name == "find" then
                {name: $name},
                ($rest | indices("-exec", "-execdir", "-ok") | .[] as $i | $rest[$i + 1:] | names)
            elif ($name == "sh" or $name == "bash" or $name == "dash" or $name == "script") then
                {name: $name},
                ($rest | to_entries | map(select(.value | test("^-[a-zA-Z]*c$"))) | .[0].key as $i
                       | if $i != null and $rest[$i + 1] != null then {script: $rest[$i + 1]} else empty end)
            elif $name == "trap" then
                (if ($rest[0] // "") != "" and ($rest[0] | test("^-")) | not then {script: $rest[0]} else empty end)
            elif (builtins | index($name)) != null then empty
            else {name: $name} end
        end;
    names;

# One walk over the tree: the calls and the functions' declarations.
[.. | objects | select(.Type == "CallExpr" or .Type == "FuncDecl")] as $nodes |
[($nodes[] | select(.Type == "FuncDecl") | .Name.Value), ($known | splits(" +") | select(. != ""))] as $functions |
($nodes | map(select(.Type == "FuncDecl")) | wrapper_functions) as $wrappers |
$nodes[] | select(.Type == "CallExpr" and .Args != null) | .Pos.Line as $line |
[.Args[] | word] | commands($functions; $wrappers) |
if .name != null then "\($line)\t\(.name)"
else "\($line)\t@\t\(.script | gsub("\n"; "\u0002"))" end
