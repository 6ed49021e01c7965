#!/usr/bin/env bash
# Writes the medium's LIESMICH.txt to standard output: which file to open on which system.
# Usage: medium-readme.sh WINDOWS   (true when the medium carries the Windows program)
set -euo pipefail
windows=$1
# Windows' own editor shows Windows line ends best; every other one reads them too.
{
  echo "Bilderkatalog"
  echo "============="
  echo
  echo "Öffnen Sie je nach System:"
  echo
  if $windows; then
    echo "- Windows: Doppelklick auf \"pixaro.exe\"."
    echo "  Fragt Windows beim ersten Start nach (\"Der Computer wurde durch Windows geschützt\"),"
    echo "  klicken Sie auf \"Weitere Informationen\" und dann auf \"Trotzdem ausführen\"."
  fi
  echo "- Linux: Doppelklick auf \"pixaro\". Startet es nicht (etwa von einem FAT- oder"
  echo "  exFAT-Stick), kopieren Sie den Ordner in Ihren Persönlichen Ordner und machen Sie"
  echo "  \"pixaro\" ausführbar: Eigenschaften, Zugriffsrechte, oder \"chmod +x pixaro\"."
  echo "- Jedes andere Gerät (Mac, Tablet, Smartphone, Chromebook) oder ein Rechner, auf dem"
  echo "  keine Programme starten dürfen: Doppelklick auf \"index.html\"; der Katalog öffnet"
  echo "  sich im Browser, ganz ohne Internet."
  if ! $windows; then
    echo
    echo "Dieser Datenträger enthält kein Windows-Programm; unter Windows öffnen Sie bitte"
    echo "\"index.html\"."
  fi
} | sed 's/$/\r/'
