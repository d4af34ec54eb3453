{ A Free Pascal / Delphi host: declares the nine functions as cdecl
  externals and routes on a small network.
    Linux:   fpc -Fl<dir of libviapath.so> viapath_host.pas
    Windows: fpc viapath_host.pas   (viapath.dll next to the program)
  Boolean results are one byte: Pascal's Boolean is exactly that. }
program viapath_host;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

const
{$IFDEF MSWINDOWS}
  ViapathLib = 'viapath.dll';
{$ELSE}
  ViapathLib = 'viapath';
{$ENDIF}

function InsLink(linkId, nodeA, nodeB: LongInt; length: Double; direction: LongInt): Boolean; cdecl; external ViapathLib;
function stp(sourceNode: LongInt): Boolean; cdecl; external ViapathLib;
function stps(nodeA, nodeB: LongInt): Boolean; cdecl; external ViapathLib;
function pi(nodeId, mode: LongInt): LongInt; cdecl; external ViapathLib;
function pv(nodeId, mode: LongInt): Double; cdecl; external ViapathLib;
function LinkID(nodeA, nodeB, direction: LongInt): LongInt; cdecl; external ViapathLib;
function PosToID(x, y: Double): LongInt; cdecl; external ViapathLib;
function ReadTopoFile(path: PAnsiChar): Boolean; cdecl; external ViapathLib;
function SaveStpFile(path: PAnsiChar; mode: LongInt): Boolean; cdecl; external ViapathLib;

var
  n, k, a, b, c: LongInt;
begin
  { Nodes from coordinates: four corners of a square and its centre. }
  a := PosToID(0.0, 0.0);
  b := PosToID(10.0, 0.0);
  c := PosToID(10.0, 10.0);
  n := PosToID(5.0, 5.0);
  if not (InsLink(1, a, b, 10.0, 0) and InsLink(2, b, c, 10.0, 0) and
          InsLink(3, a, n, 7.1, 1) and InsLink(4, n, c, 7.1, 1)) then
  begin
    WriteLn('InsLink refused a link');
    Halt(1);
  end;
  if InsLink(5, a, c, 1.0, 7) then
  begin
    WriteLn('a bad direction was accepted');
    Halt(1);
  end;
  if not stps(a, c) then Halt(1);
  WriteLn('route from ', a, ' to ', c, ', length ', pv(c, 1):0:2, ':');
  n := c;
  while n <> a do
  begin
    WriteLn('  ', n, ' <- ', pi(n, 1), ' (link ', LinkID(pi(n, 1), n, 1), ')');
    n := pi(n, 1);
  end;
  WriteLn('via nodes:');
  for k := 1 to pi(0, 0) do
    WriteLn('  ', k, '. node ', pi(0, k), ', total ', pv(0, k):0:2);
end.
