@echo off
rem Trelvik: a learning session with reviews, in the folder this file is in.
rem Double-click it, or run it from cmd; the dictionary is chosen on the first screen.
cd /d "%~dp0"
trelvik.exe learn
