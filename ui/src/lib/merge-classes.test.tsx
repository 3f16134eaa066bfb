import { render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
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
})
