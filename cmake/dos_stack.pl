#!/usr/bin/perl
# dos_stack.pl LIMIT ENTRY FILE.ci...: the deepest stack a DOS program can
# need from ENTRY, from gcc's -fcallgraph-info=su graphs: each function's
# frame plus the deepest of its callees, a call back into a function already
# on the path counting nothing more (a failure raised during the termination
# comes back round once). A call through a pointer (there is none today)
# counts as the deepest function of the caller's own source file (as the
# graph's label names it: with link-time optimisation one graph holds the
# whole program), where a table of such functions would live. Prints the
# deepest path; exits 1 when it needs more than LIMIT bytes.
use strict;
use warnings;

my ($limit, $entry, @files) = @ARGV;
my (%frame, %calls, %name, %unit);
for my $file (@files) {
    open my $h, '<', $file or next;
    while (<$h>) {
        if (/^node: \{ title: "([^"]+)" label: "([^"]*)"/) {
            my ($id, $text) = ($1, $2);
            my ($label) = $text =~ /^(.*?)(?:\\n|$)/;
            my ($bytes) = $text =~ /\\n(\d+) bytes/;
            my ($source) = $text =~ /\\n([^\\:]+):\d+:\d+/;
            $id =~ s/^.*://;
            $name{$id} = $label;
            if (defined $bytes) {
                $frame{$id} = $bytes;
                $unit{$id} = $source // $file;
            }
        } elsif (/^edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"/) {
            my ($from, $to) = ($1, $2);
            s/^.*:// for $from, $to;
            push @{$calls{$from}}, $to;
        }
    }
}

my (%deep, %next, %onPath);
sub depth {
    my ($f) = @_;
    return $deep{$f} if exists $deep{$f};
    return 0 if $onPath{$f};
    $onPath{$f} = 1;
    my ($best, $via) = (0, undef);
    my @callees = @{$calls{$f} || []};
    if (grep { $_ eq '__indirect_call' } @callees) {
        my $home = $unit{$f} // '';
        push @callees, grep { $unit{$_} eq $home } keys %frame;
    }
    for my $c (@callees) {
        next if $c eq '__indirect_call';
        my $d = depth($c);
        ($best, $via) = ($d, $c) if $d > $best;
    }
    delete $onPath{$f};
    $next{$f} = $via;
    return $deep{$f} = ($frame{$f} // 0) + $best;
}

my $total = depth($entry);
my @path;
for (my $f = $entry; defined $f && @path < 40; $f = $next{$f}) {
    push @path, sprintf("%5d  %s", $frame{$f} // 0, $name{$f} // $f);
}
print "deepest stack from $entry: $total bytes (budget $limit)\n", map { "  $_\n" } @path;
exit($total > $limit ? 1 : 0);
