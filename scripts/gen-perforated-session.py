#!/usr/bin/env python3
"""Writes a nest session of one perforated panel placed many times.

    scripts/gen-perforated-session.py [--placements N] [--holes N] OUTPUT

The panel (a block and the nest part made of it) is a rectangle with a grid of round holes; one sheet
layout places it N times, each placement an insert of the block, so the file holds the holes once while
the placed parts hold them once per placement. The defaults (300 placements of a panel of 500 holes)
make a file of about 110 KB; --placements 3000 --holes 5000 one of about ten times the size.
"""

import argparse
import math


def panel_block(holes):
    side = math.ceil(math.sqrt(holes))
    width = height = 10.0 * side + 10.0
    out = ['<Block Name="PANEL" ColorIdx="4"><BasePoint X="0" Y="0"/><Shapes>',
           '<Polyline Class="Polyline" LayerName="Cut" Closed="true">',
           f'<V X="0" Y="0"/><V X="{width:g}" Y="0"/><V X="{width:g}" Y="{height:g}"/><V X="0" Y="{height:g}"/>',
           '</Polyline>']
    for i in range(holes):
        x, y = 10.0 + 10.0 * (i % side), 10.0 + 10.0 * (i // side)
        out.append(f'<Circle Class="Circle" LayerName="Cut" Radius="3"><Center X="{x:g}" Y="{y:g}"/></Circle>')
    out.append('</Shapes></Block>')
    return ''.join(out), width, height


def session(placements, holes):
    block, width, height = panel_block(holes)
    across = max(1, math.floor(math.sqrt(placements)))
    plate_w = across * (width + 5) + 20
    plate_h = math.ceil(placements / across) * (height + 5) + 20
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<NsdDocument>\n',
           '<HeadInfo AppName="gen-perforated-session" ProductVersionStr="1.0"/>\n',
           '<DocHeader DefaultChannel="1" HandleSeed="5000" DocType="NestSession" PortionName="Perforated"/>\n',
           '<Layers><Layer Name="0" ColorIdx="7"/><Layer Name="Cut" ColorIdx="1"/></Layers>\n',
           '<Blocks>\n', block, '\n</Blocks>\n',
           '<NestParts>\n<NestPart Amount="%d" Name="Perforated panel" Handle="1000" ShapeCls="Insert" PartType="1" '
           'PartRotCount="1" PartGap="5"><Insert Class="Insert" ColorIdx="4"><BlockName>PANEL</BlockName></Insert>'
           '</NestPart>\n</NestParts>\n' % placements,
           '<NestPlates>\n<NestPlate Amount="1" Name="Sheet" Handle="1" ShapeCls="Shape" PlateMargin="10">'
           '<Shape Class="Polyline" LayerName="Plate" Closed="true">'
           f'<V X="0" Y="0"/><V X="{plate_w:g}" Y="0"/><V X="{plate_w:g}" Y="{plate_h:g}"/><V X="0" Y="{plate_h:g}"/>'
           '</Shape></NestPlate>\n</NestPlates>\n',
           '<NestResults>\n<NestResult PlateHandle="1" PlateAmount="1" PlateGap="5"><Entities>\n']
    for i in range(placements):
        x, y = 10 + (i % across) * (width + 5), 10 + (i // across) * (height + 5)
        out.append(f'<Entity Class="Insert" LayerName="Parts"><BlockName>PANEL</BlockName>'
                   f'<InsertPoint X="{x:g}" Y="{y:g}"/><Rotation>0</Rotation><NestedPart>'
                   f'<Part RefNestPartHandle="1000" Angle="0"><TransPoint X="{x:g}" Y="{y:g}"/></Part>'
                   f'</NestedPart></Entity>\n')
    out.append('</Entities></NestResult>\n</NestResults>\n</NsdDocument>\n')
    return ''.join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--placements', type=int, default=300)
    parser.add_argument('--holes', type=int, default=500)
    parser.add_argument('output')
    args = parser.parse_args()
    with open(args.output, 'w', encoding='utf-8') as stream:
        stream.write(session(args.placements, args.holes))


if __name__ == '__main__':
    main()
