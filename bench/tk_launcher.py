#!/usr/bin/python3
"""The launcher as one would write it in Python with Tk: the same borderless
492x473 window, picture and four buttons, the same actions.

    tk_launcher.py PICTURE.png

Tk reads no JPEG, so it is given the picture as PNG (bench/run makes one).
"""
import os
import subprocess
import sys
import tkinter as tk
from tkinter import messagebox

WIDTH, HEIGHT = 492, 473
FACE, ACTIVE = "#d4d0c8", "#0a246a"
HERE = os.path.dirname(os.path.abspath(sys.argv[0]))


def start(path, command, folder=None):
    if not os.path.isfile(path):
        messagebox.showinfo("Autorun", "Missing file: " + path)
        return
    try:
        subprocess.Popen(command, cwd=folder, start_new_session=True)
    except OSError:
        messagebox.showinfo("Autorun", "Can not open this file:" + path)


def install():
    path = os.path.join(HERE, "Velmora", "Setup.exe")
    start(path, [path], os.path.dirname(path))


def information():
    path = os.path.join(HERE, "ReadMe.txt")
    start(path, ["xdg-open", path])


def main():
    root = tk.Tk(className="Autorun")
    root.overrideredirect(True)
    x = (root.winfo_screenwidth() - WIDTH) // 2
    y = (root.winfo_screenheight() - HEIGHT) // 2
    root.geometry(f"{WIDTH}x{HEIGHT}+{x}+{y}")

    picture = tk.PhotoImage(file=sys.argv[1])
    tk.Label(root, image=picture, borderwidth=0).place(x=0, y=0)

    normal = ("Liberation Sans", -11)
    actions = [
        ("Instalare Velmora", 0, 150, install),
        ("Informatii", 1, 264, information),
        ("Exit", 0, 378, root.destroy),
    ]
    buttons = []
    for text, underline, left, command in actions:
        b = tk.Button(root, text=text, underline=underline, command=command, font=normal, bg=FACE,
                      activebackground=FACE, borderwidth=2, highlightthickness=0)
        b.place(x=left, y=386, width=110, height=25)
        buttons.append(b)
        key = text[underline].lower()
        root.bind(f"<Key-{key}>", lambda _e, c=command: c())
        root.bind(f"<Alt-Key-{key}>", lambda _e, c=command: c())

    def show_focus(focused):
        for b in buttons:
            active = b is focused
            b.configure(bg=ACTIVE if active else FACE, fg="white" if active else "black",
                        activebackground=ACTIVE if active else FACE,
                        font=normal + (("bold",) if active else ()))

    for b in buttons:
        b.bind("<FocusIn>", lambda e: show_focus(e.widget))
        b.bind("<Return>", lambda e: e.widget.invoke())

    tk.Button(root, text="X", command=root.destroy, font=("Liberation Sans", -12, "bold"), bg=FACE,
              activebackground=FACE, borderwidth=2, highlightthickness=0, padx=0, pady=0,
              takefocus=0).place(x=472, y=4, width=18, height=18)
    root.bind("<Escape>", lambda _e: root.destroy())

    show_focus(buttons[0])
    buttons[0].focus_force()
    root.mainloop()


if __name__ == "__main__":
    main()
