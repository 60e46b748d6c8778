#!/bin/bash
# Bash completion: sources the completion file, fills COMP_WORDS/COMP_CWORD
# as readline would for a command line and checks COMPREPLY. With the
# program given, every option its help lists must be completed, and the
# values its help names for an option must be the ones offered; with the zsh
# completion file given too, it must name every one of them as well.
# Usage: completion_test.sh BASH_COMPLETION_FILE [PROGRAM [ZSH_COMPLETION_FILE]]
set -u

absolute() { [[ -z $1 || $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
completion=$(absolute "$1") program=$(absolute "${2:-}") zsh_completion=$(absolute "${3:-}")
# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: cannot source $completion" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/completion-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
touch -- a.ini b.txt "my file.ini" -dash.ini
mkdir sub

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# complete MODE LINE: COMPREPLY for the end of LINE, sorted, one a line.
# MODE "split" treats "=" as a word break (bash's default), "whole" does not.
complete_line() {
    local mode=$1 line=$2 token part
    COMP_WORDS=()
    read -r -a tokens <<<"$line"
    for token in "${tokens[@]}"; do
        if [[ $mode == split && $token == *=* ]]; then
            while [[ $token == *=* ]]; do
                part=${token%%=*}
                [[ -n $part ]] && COMP_WORDS+=("$part")
                COMP_WORDS+=("=")
                token=${token#*=}
            done
            [[ -n $token ]] && COMP_WORDS+=("$token")
        else
            COMP_WORDS+=("$token")
        fi
    done
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    _jxDovUvavOdovaveva jxDovUvavOdovaveva "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

all_options='--,--Continuations=,--LineBreaks=,--SortItems=,--SortSections=,--StartupLog=,--check,--diff,--fast,--help,--inplace,--template=,--version,-,-H,-\?,-h'
all_files='-dash.ini,a.ini,b.txt,my file.ini,sub'

# mode | command line | expected candidates, comma-separated
while IFS='|' read -r mode line expected; do
    [[ -z $mode || $mode == \#* ]] && continue
    actual=$(complete_line "$mode" "$line" | paste -sd, -)
    expected=$(tr ',' '\n' <<<"$expected" | LC_ALL=C sort | paste -sd, -)
    [[ $actual == "$expected" ]] || fail "$mode '$line': got '$actual', expected '$expected'"
done <<EOF_CASES
# option names, matched without regard to case
split|jxDovUvavOdovaveva -|$all_options
split|jxDovUvavOdovaveva --So|--SortItems=,--SortSections=
split|jxDovUvavOdovaveva --sort|--SortItems=,--SortSections=
split|jxDovUvavOdovaveva --he|--help
split|jxDovUvavOdovaveva -h|-H,-h
split|jxDovUvavOdovaveva --vers|--version
split|jxDovUvavOdovaveva --ch|--check
split|jxDovUvavOdovaveva --x|
# values of the options that have a fixed set
split|jxDovUvavOdovaveva --SortSections=|alpha,no,template
split|jxDovUvavOdovaveva --sortsections=t|template
split|jxDovUvavOdovaveva --SortItems=a|alpha
split|jxDovUvavOdovaveva --LineBreaks=|crlf,lf,source
split|jxDovUvavOdovaveva --LINEBREAKS=l|lf
split|jxDovUvavOdovaveva --continuations=|indent,none
split|jxDovUvavOdovaveva --SortItems=x|
whole|jxDovUvavOdovaveva --SortSections=a|--SortSections=alpha
whole|jxDovUvavOdovaveva --linebreaks=|--linebreaks=crlf,--linebreaks=lf,--linebreaks=source
# file names: template, log, parameters
split|jxDovUvavOdovaveva --template=|$all_files
split|jxDovUvavOdovaveva --template=a|a.ini
split|jxDovUvavOdovaveva --StartupLog=m|my file.ini
whole|jxDovUvavOdovaveva --template=m|--template=my file.ini
split|jxDovUvavOdovaveva |$all_files
split|jxDovUvavOdovaveva --SortSections=alpha --template=a.ini m|my file.ini
split|jxDovUvavOdovaveva --check |$all_files
split|jxDovUvavOdovaveva --diff a.ini s|sub
# options before the first parameter only; "--" and "-" end them
split|jxDovUvavOdovaveva --SortSections=alpha --So|--SortItems=,--SortSections=
split|jxDovUvavOdovaveva --template=a.ini -|$all_options
split|jxDovUvavOdovaveva a.ini -|-dash.ini
split|jxDovUvavOdovaveva -- --So|
split|jxDovUvavOdovaveva -- -|-dash.ini
split|jxDovUvavOdovaveva - -|-dash.ini
EOF_CASES

# The program's help: every option listed is completed, with the values the
# help names.
if [[ -n $program ]]; then
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LANG=C LC_ALL=C \
        "$program" --help 2>/dev/null)
    offered=$(complete_line split "jxDovUvavOdovaveva -")
    listed=0
    while read -r first rest; do
        [[ $first == -* ]] || continue
        name=${first%%=*}
        [[ $first == *=* ]] && name+="="
        [[ $name == '-?' ]] && name='-\?'
        listed=$((listed + 1))
        grep -qxF -- "$name" <<<"$offered" || fail "the help lists $first, the completion lacks $name"
        if [[ -n $zsh_completion ]]; then
            grep -qF -- "'$name[" "$zsh_completion" || grep -qF -- ")$name[" "$zsh_completion" ||
                fail "the help lists $first, the zsh completion lacks $name"
        fi
        if [[ $rest =~ Possible\ values:\ ([a-z, ]*[a-z]) ]]; then
            values=$(tr -d ' ' <<<"${BASH_REMATCH[1]}" | tr ',' '\n' | LC_ALL=C sort | paste -sd, -)
            got=$(complete_line split "jxDovUvavOdovaveva $name" | paste -sd, -)
            [[ $got == "$values" ]] || fail "$name: the help names '$values', the completion offers '$got'"
            if [[ -n $zsh_completion ]]; then
                zsh_values=$(grep -F -- "'$name[" "$zsh_completion" | sed -n "s/.*:(\([^)]*\))'.*/\1/p" |
                    tr ' ' '\n' | LC_ALL=C sort | paste -sd, -)
                [[ $zsh_values == "$values" ]] ||
                    fail "$name: the help names '$values', the zsh completion offers '$zsh_values'"
            fi
        fi
    done <<<"$help"
    [[ $listed -ge 5 ]] || fail "the help of $program lists no options: $help"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures completion checks failed" >&2
    exit 1
fi
echo "completion test passed"
