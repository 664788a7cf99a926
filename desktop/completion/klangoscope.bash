# shellcheck shell=bash
# Completion for klangoscope: its options, the values each offers, note files
# (.MUS in any case, as the pick list matches them), the files it imports and
# directories. The build
# puts the options klangoscope --help lists in front of this (the
# _klangoscope_table_ functions), so the hosts' options come from the table
# of hosts.
_klangoscope() {
    # shellcheck disable=SC2034  # _init_completion sets all four; words and cword go unused here
    local cur prev words cword split
    _init_completion -s || return
    local values=''
    if _klangoscope_table_values "$prev"; then
        mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
        return
    fi
    $split && return
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_klangoscope_table_options)" -- "$cur")
        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir '@([mM][uU][sS]|[mM][iI][dD]|[mM][iI][dD][iI]|[aA][bB][cC]|[mM][uU][sS][iI][cC][xX][mM][lL]|[xX][mM][lL]|[mM][xX][lL])'
}
complete -F _klangoscope klangoscope
