import { render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { HistorySidebar } from '@/components/history/history-sidebar'
import { Button } from '@/components/ui/button'
import { mergeClasses } from './merge-classes'

describe('mergeClasses', () => {
  it('skips empty and false names and lets the later conflicting utility win', () => {
    expect(mergeClasses('p-4', false, '', undefined, 'p-2', 'text-sm')).toBe('p-2 text-sm')
  })

  it("puts a caller's classes over the kit's conflicting ones and keeps the rest", () => {
    render(
      <Button size="sm" className="px-2.5 text-xs">
        go
      </Button>,
    )
    const classes = screen.getByRole('button', { name: 'go' }).className.split(' ')
    expect(classes).toEqual(expect.arrayContaining(['px-2.5', 'text-xs', 'h-8', 'rounded-md']))
    expect(classes).not.toContain('px-3')
    expect(classes).not.toContain('text-sm')
  })

  // In the dark theme the kit's `dark:` forms would win over the caller's plain ones.
  it.each([
    [
      'a ghost button turned destructive under the pointer',
      ['hover:bg-accent hover:text-accent-foreground dark:hover:bg-accent/50', 'hover:bg-destructive/10'],
      'hover:text-accent-foreground hover:bg-destructive/10',
    ],
    [
      'an active tab whose border the caller sets',
      [
        'data-[state=active]:bg-background dark:data-[state=active]:border-input',
        'data-[state=active]:border-transparent',
      ],
      'data-[state=active]:bg-background data-[state=active]:border-transparent',
    ],
    [
      "a dark form the caller does not override, and the caller's own dark forms",
      ['dark:bg-input/30 dark:hover:bg-accent/50', 'hover:text-foreground dark:text-white'],
      'dark:bg-input/30 dark:hover:bg-accent/50 hover:text-foreground dark:text-white',
    ],
    [
      'dark forms within one argument',
      ['dark:bg-input/30 bg-transparent'],
      'dark:bg-input/30 bg-transparent',
    ],
  ])("lets a caller's colour win in the dark theme too: %s", (_case, parts, merged) => {
    expect(mergeClasses(...parts)).toBe(merged)
  })

  it('underlines the active history tab in the primary colour only, in both themes', () => {
    render(
      <HistorySidebar
        branches={[]}
        tags={[]}
        onCreateBranch={() => {}}
        onDeleteBranch={() => {}}
        onSwitchBranch={() => {}}
        onShowUncommittedChanges={() => {}}
      />,
    )
    const active = screen.getAllByRole('tab').find((tab) => tab.dataset.state === 'active')!
    const classes = active.className.split(' ')
    expect(classes).toEqual(expect.arrayContaining(['data-[state=active]:border-b-primary']))
    // No border colour of the kit's dark theme is left to draw over it.
    expect(classes.filter((name) => /^dark:.*:border-(?!transparent)/.test(name))).toEqual([])
  })
})
