# shellcheck shell=bash
# Completion for klangoscope: its options, the staff modes, the terminal's
# ways of drawing graphics, note files
# (.MUS in any case, as the pick list matches them), the files it imports and
# directories.
_klangoscope() {
    # shellcheck disable=SC2034  # _init_completion sets all four; words and cword go unused here
    local cur prev words cword split
    _init_completion -s || return
    case $prev in
    --staff)
        mapfile -t COMPREPLY < <(compgen -W 'original pitch' -- "$cur")
        return
        ;;
    --terminal-graphics)
        mapfile -t COMPREPLY < <(compgen -W 'sixel kitty iterm symbols' -- "$cur")
        return
        ;;
    --track | --channel | --tune)
        return
        ;;
    esac
    $split && return
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f --fullscreen --staff= --track= --channel= --skyline --tune= -t --terminal --terminal-graphics= -h --help --version' -- "$cur")
        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir '@([mM][uU][sS]|[mM][iI][dD]|[mM][iI][dD][iI]|[aA][bB][cC]|[mM][uU][sS][iI][cC][xX][mM][lL]|[xX][mM][lL]|[mM][xX][lL])'
}
complete -F _klangoscope klangoscope
