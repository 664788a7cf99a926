# shellcheck shell=bash
# Completion for mus: its commands, each command's options, and the files
# each takes: note files, notation or JSON dumps, MIDI files, WAV and video output, the
# folder of the staff pages. The build puts the rows of mus's table of
# commands in front of this (the _mus_table_ functions).
_mus() {
    local cur prev words cword split
    _init_completion -s || return
    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$(_mus_table_commands)" -- "$cur")
        return
    fi
    local options='' reads='' writes=''
    _mus_table_command "${words[1]}"
    case $prev in
    -o | --output)
        _mus_files "$writes"
        return
        ;;
    --staff)
        mapfile -t COMPREPLY < <(compgen -W 'original pitch' -- "$cur")
        return
        ;;
    esac
    _mus_table_valued "$prev" && return # a number
    $split && return
    _mus_table_command "${words[1]}" || return
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
        return
    fi
    _mus_files "$reads"
}

# Offers the files that _filedir argument $1 names; none for "".
_mus_files() {
    [ -z "$1" ] || _filedir "$1"
}
complete -F _mus mus
