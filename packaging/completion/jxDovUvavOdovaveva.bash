# bash completion for jxDovUvavOdovaveva
#
# Options come first, each a word of its own (--name or --name=value); the
# first parameter, or "--", ends them and every later word is a file. Option
# names are matched without regard to case, completed in their usual spelling.

_jxDovUvavOdovaveva_options=(
    --help -h -H '-?'
    --version
    --StartupLog= --SortSections= --SortItems= --template= --LineBreaks= --Continuations=
    --check --diff --inplace --fast
    -- -
)

# The values of an option (lower-case name), or nothing for a file name.
_jxDovUvavOdovaveva_values() {
    case $1 in
        --sortsections | --sortitems) printf '%s\n' no alpha template ;;
        --linebreaks) printf '%s\n' crlf lf source ;;
        --continuations) printf '%s\n' indent none ;;
    esac
}

# Adds the words of the list (one a line) that begin with $1, each with the
# prefix $2, to COMPREPLY.
_jxDovUvavOdovaveva_add_matching() {
    local prefix=$1 insert=$2 word
    while IFS= read -r word; do
        [[ $word == "$prefix"* ]] && COMPREPLY+=("$insert$word")
    done
}

_jxDovUvavOdovaveva_files() {
    compopt -o filenames 2>/dev/null
    local file
    while IFS= read -r file; do
        COMPREPLY+=("$file")
    done < <(compgen -f -- "$1")
}

_jxDovUvavOdovaveva() {
    COMPREPLY=()
    # With "=" among the word breaks, readline hands "--name=value" over as
    # three words; the words before the current one are put together again.
    local words=() i word previous=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == "=" || $previous == "=" ]] && ((${#words[@]})) && [[ ${words[-1]} == --* ]]; then
            words[-1]+=$word
        else
            words+=("$word")
        fi
        previous=$word
    done

    # The current word: an option with the value being typed, or a word.
    local cur=${COMP_WORDS[COMP_CWORD]} option="" value="" insert=""
    local last=""
    ((${#words[@]})) && last=${words[-1]}
    if [[ $cur == "=" && $last == --* && $last != *=* ]]; then
        option=$last
        unset 'words[-1]'
    elif [[ $previous == "=" && $last == --*= ]]; then
        option=${last%=} value=$cur
        unset 'words[-1]'
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} value=${cur#*=} insert=${cur%%=*}=
    fi

    # Options end at the first parameter or at "--".
    for word in "${words[@]}"; do
        if [[ $word == -- || $word == - || $word != -* ]]; then
            _jxDovUvavOdovaveva_files "$cur"
            return 0
        fi
    done

    if [[ -n $option ]]; then
        local values
        values=$(_jxDovUvavOdovaveva_values "${option,,}")
        if [[ -n $values ]]; then
            _jxDovUvavOdovaveva_add_matching "$value" "$insert" <<<"$values"
        else
            _jxDovUvavOdovaveva_files "$value"
            for ((i = 0; i < ${#COMPREPLY[@]}; i++)); do
                COMPREPLY[i]=$insert${COMPREPLY[i]}
            done
        fi
        return 0
    fi

    if [[ $cur == -* ]]; then
        local lower=${cur,,} name
        for name in "${_jxDovUvavOdovaveva_options[@]}"; do
            if [[ ${name,,} == "$lower"* ]]; then
                # "?" would be a pattern on the command line.
                [[ $name == '-?' ]] && name='-\?'
                COMPREPLY+=("$name")
            fi
        done
        # "--name=" waits for its value.
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    _jxDovUvavOdovaveva_files "$cur"
}

complete -F _jxDovUvavOdovaveva jxDovUvavOdovaveva
