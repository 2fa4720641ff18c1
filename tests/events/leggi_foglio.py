#!/usr/bin/python3
# Reads a workbook with an independent reader and prints it as JSON:
# sheet names, and for the first sheet every row's texts, the font weight
# of each cell of the first two rows, whether every cell is text and the
# column widths in characters (0 where a column keeps the default).
import json
import sys

percorso = sys.argv[1]
if percorso.lower().endswith(".xls"):
    import xlrd
    libro = xlrd.open_workbook(percorso, formatting_info=True)
    foglio = libro.sheet_by_index(0)
    righe = [[foglio.cell_value(r, c) for c in range(foglio.ncols)] for r in range(foglio.nrows)]

    def peso(r, c):
        xf = libro.xf_list[foglio.cell_xf_index(r, c)]
        return libro.font_list[xf.font_index].weight

    pesi = [[peso(r, c) for c in range(foglio.ncols)] for r in range(min(2, foglio.nrows))]
    testo = all(foglio.cell_type(r, c) in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY)
                for r in range(foglio.nrows) for c in range(foglio.ncols))
    nomi = libro.sheet_names()
    larghezze = [foglio.colinfo_map[c].width / 256 if c in foglio.colinfo_map else 0 for c in range(foglio.ncols)]
else:
    import openpyxl
    libro = openpyxl.load_workbook(percorso)
    foglio = libro.worksheets[0]
    righe = [[("" if c.value is None else c.value) for c in riga] for riga in foglio.iter_rows()]
    pesi = [[700 if c.font.b else 400 for c in riga] for riga in list(foglio.iter_rows())[:2]]
    testo = all(c.data_type in ("s", "n") and (c.value is None or isinstance(c.value, str))
                for riga in foglio.iter_rows() for c in riga)
    nomi = libro.sheetnames
    from openpyxl.utils import get_column_letter
    larghezze = []
    for c in range(foglio.max_column):
        d = foglio.column_dimensions.get(get_column_letter(c + 1))
        larghezze.append(d.width if d is not None and d.customWidth else 0)
json.dump({"fogli": nomi, "righe": righe, "pesi": pesi, "testo": testo, "larghezze": larghezze}, sys.stdout, ensure_ascii=False)
