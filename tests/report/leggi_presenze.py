#!/usr/bin/python3
# Reads an attendance workbook with openpyxl and prints it as JSON: for every
# sheet its name, frozen cell, filter range, column widths and each row as
# [kind, value] cells, kind one of date, time, duration, number, text, empty.
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def cella(c):
    v = c.value
    if v is None:
        return ["empty", ""]
    if isinstance(v, datetime.datetime):
        if v.hour or v.minute or v.second:
            return ["datetime", v.strftime("%d/%m/%Y %H:%M:%S")]
        return ["date", v.strftime("%d/%m/%Y")]
    if isinstance(v, datetime.date):
        return ["date", v.strftime("%d/%m/%Y")]
    if isinstance(v, datetime.time):
        return ["time", v.strftime("%H:%M:%S")]
    if isinstance(v, datetime.timedelta):
        return ["duration", round(v.total_seconds())]
    if isinstance(v, (int, float)):
        return ["number", v]
    return ["text", v]


libro = openpyxl.load_workbook(sys.argv[1])
fogli = []
for foglio in libro.worksheets:
    larghezze = [foglio.column_dimensions[get_column_letter(i + 1)].width for i in range(foglio.max_column)]
    fogli.append({
        "nome": foglio.title,
        "fisso": foglio.freeze_panes,
        "filtro": foglio.auto_filter.ref,
        "larghezze": larghezze,
        "grassetto": [bool(c.font.b) for c in foglio[1]],
        "formati": [c.number_format for c in foglio[2]] if foglio.max_row > 1 else [],
        "righe": [[cella(c) for c in riga] for riga in foglio.iter_rows()],
    })
json.dump(fogli, sys.stdout, ensure_ascii=False)
