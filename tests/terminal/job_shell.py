"""What a job-control shell does for its foreground job: the program in a
process group of its own, made the terminal's foreground one, and the shell
beside it in the session, waiting for it, through its stops, to end. Writes
the program's pid to file descriptor FD; ends as the program ended.

    job_shell.py FD PROGRAM [ARG]..."""
import os
import signal
import sys


def main():
    tell, argv = int(sys.argv[1]), sys.argv[2:]
    # A hang-up reaches the job too: the shell waits for it to end.
    for number in (signal.SIGTTOU, signal.SIGHUP):
        signal.signal(number, signal.SIG_IGN)
    pid = os.fork()
    if pid == 0:
        os.close(tell)
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        for number in (signal.SIGTTOU, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)
        os.execv(argv[0], argv)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass  # the child has done it, or has exec'd
    os.write(tell, f"{pid}\n".encode())
    os.close(tell)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):  # stopped: a shell waits for fg
            break
    if os.WIFSIGNALED(status):
        number = os.WTERMSIG(status)
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
