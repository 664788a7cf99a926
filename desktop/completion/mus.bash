# shellcheck shell=bash
# Completion for mus: its commands, each command's options, and the files
# each takes: note files, notation or JSON dumps, MIDI files, WAV output, the
# folder of the staff pages.
_mus() {
    local cur prev words cword split
    _init_completion -s || return
    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'dump build wav midi import png play --help --version' -- "$cur")
        return
    fi
    local command=${words[1]} options
    case $prev in
    -o | --output)
        case $command in
        build | import) _filedir '[mM][uU][sS]' ;;
        wav) _filedir wav ;;
        midi) _filedir '@(mid|midi)' ;;
        png) _filedir -d ;;
        esac
        return
        ;;
    --staff)
        mapfile -t COMPREPLY < <(compgen -W 'original pitch' -- "$cur")
        return
        ;;
    --track | --channel | --scale) return ;;
    esac
    $split && return
    case $command in
    dump) options='--json' ;;
    build | wav | midi) options='-o --output=' ;;
    import) options='-o --output= --track= --channel= --list --skyline --keep-silence' ;;
    png) options='-o --output= --staff= --scale=' ;;
    play) options='' ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
        return
    fi
    case $command in
    dump | wav | midi | png | play) _filedir '[mM][uU][sS]' ;;
    build) _filedir '@(txt|json)' ;;
    import) _filedir '@(mid|midi)' ;;
    esac
}
complete -F _mus mus
